#include "bbm/schemes/BBMgr_QMP_spBBM.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "hostif/format.h"

namespace {

constexpr const char* kStartPage = "BBM location Page within Block";
constexpr const char* kPages = "BBM location Pages";
constexpr const char* kOffset = "BBM location in Main Area";
constexpr const char* kBytes = "BBM bytes in Main Area";

}  // namespace

BBMgr_QMP_spBBM::BBMgr_QMP_spBBM(BBM_CTOR_PARAMS) : BBMgr_QualcommMPF(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_QMP_spBBM construct\n");
}

BBMgr_QMP_spBBM::~BBMgr_QMP_spBBM() {
  LM_Phapi::fc_printf("BBMgr_QMP_spBBM Destruct()\n");
  m_BBTable.reset();
}

u32 BBMgr_QMP_spBBM::Initialize() {
  LM_Phapi::fc_printf("BBMgr_QMP_spBBM Initialize()\n");
  BBMgr_QualcommMPF::Initialize();
  if (!m_BBTable) {
    m_BBTable.reset(new (std::nothrow) u8[m_dev_blocks ? m_dev_blocks : 1]);
    if (!m_BBTable)
      Raise(553, __LINE__, kSchemeFile, "Not Enough Available Memory., NULL == m_BBTable\n");
    std::memset(m_BBTable.get(), 0, m_dev_blocks);
  }
  m_bbmStartPage = 0;
  m_bbmPageCount = 2;
  m_bbmOffset = 0;
  m_bbmBytes = static_cast<u16>(m_dev_word_size);
  u32 v = 0;
  if (m_api_p->ParamValueGet(kStartPage, &v) && v < m_pages_per_block)
    m_bbmStartPage = static_cast<u16>(v);
  if (m_api_p->ParamValueGet(kPages, &v) && v <= m_pages_per_block - m_bbmStartPage)
    m_bbmPageCount = static_cast<u16>(v);
  if (m_api_p->ParamValueGet(kOffset, &v) && v < m_page_size) m_bbmOffset = static_cast<u16>(v);
  if (m_api_p->ParamValueGet(kBytes, &v) &&
      u64{v} <= u64{m_page_size - m_bbmOffset} * static_cast<u32>(m_dev_word_size))
    m_bbmBytes = static_cast<u16>(v);

  m_api_p->LogWrite("If use the BBM specified BBM detection, then:\n");
  m_api_p->LogWrite(hostif::Format("BB location in Main Area: #%d(byte or word, depends on "
                                   "device, 0 based), takes #%d bytes\n",
                                   m_bbmOffset, m_bbmBytes)
                        .c_str());
  m_api_p->LogWrite(hostif::Format("In page #%d to #%d, (0 based) of each block\n", m_bbmStartPage,
                                   m_bbmStartPage + m_bbmPageCount - 1)
                        .c_str());
  m_api_p->LogWrite("----------------------------------------------\n");
  return 0;
}

bool BBMgr_QMP_spBBM::BB_InitialHandleBBMark() {
  if (m_BBTable) std::memset(m_BBTable.get(), 0, m_dev_blocks);
  return true;
}

u32 BBMgr_QMP_spBBM::CheckedWords() const {
  return m_dev_word_size == 2 ? (m_bbmBytes + 1u) / 2 : m_bbmBytes;
}

int BBMgr_QMP_spBBM::BB_MarkQueryPage(int query, int block, int& page, u16* expected, u16* mask) {
  (void)block;
  page = query + m_bbmStartPage;
  // Expect erased everywhere; compare only the mark's bytes.
  std::memset(expected, 0xFF, std::size_t{m_page_size} * sizeof(u16));
  std::memset(mask, 0xFF, std::size_t{m_page_size} * sizeof(u16));
  if (m_dev_word_size == 1) {
    std::fill_n(mask + m_bbmOffset, m_bbmBytes, u16{0xFF00});
  } else if (m_dev_word_size == 2) {
    std::fill_n(mask + m_bbmOffset, m_bbmBytes / 2, u16{0});
    if (m_bbmBytes % 2 != 0) mask[m_bbmOffset + m_bbmBytes / 2] = 0xFF00;
  } else {
    Raise(553, __LINE__, kSchemeFile, "DEVICE WIDTH not supported!\n");
  }
  return 1;
}

u16 BBMgr_QMP_spBBM::BB_MarkAnalyzePageResult(int query, int block, u16* results) {
  (void)query;
  if (m_dev_word_size != 1 && m_dev_word_size != 2)
    Raise(553, __LINE__, kSchemeFile, "DEVICE WIDTH not supported!\n");
  u16 v = 0;
  const u32 words = CheckedWords();
  for (u32 i = 0; i < words; ++i) v |= results[m_bbmOffset + i];
  v &= 0xF;
  if (m_BBTable && block >= 0 && static_cast<u32>(block) < m_dev_blocks)
    m_BBTable[static_cast<u32>(block)] |= static_cast<u8>(v);
  return v;
}

int BBMgr_QMP_spBBM::BB_MarkGetNumPages(int block) {
  (void)block;
  return m_bbmPageCount;
}

bool BBMgr_QMP_spBBM::BB_GetBadBlockInfo(u8* info) {
  if (!m_BBTable) return false;
  std::memcpy(info, m_BBTable.get(), m_dev_blocks);
  return true;
}

BBM_SCHEME(BBMgr_QMP_spBBM, "QMP with Special BB Mark", 219, "BBMgr_QMPwithSpecialBBM");
