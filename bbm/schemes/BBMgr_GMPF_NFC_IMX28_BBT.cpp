/*
 * Recovers each socket's bad blocks from the DBBT pages found at a later power-up, on top of the
 * layout and programming done by ImxDbbtLayout. BB_InitialHandleBBMark clears the state,
 * BB_TableAnalyzeResult feeds pages to Analyze, which waits for a socket's header and then its
 * list, and BB_GetBadBlockInfo hands out the collected flags. A stop answer given there is held in
 * m_stop until BadBlocksReadNotify reports it.
 */
#include "bbm/schemes/BBMgr_GMPF_NFC_IMX28_BBT.h"

#include <cstring>

#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

// The buffers go back and "IMX28 dtor %x" is written by the body; no line of its own.
BBMgr_GMPF_NFC_IMX28_BBT::~BBMgr_GMPF_NFC_IMX28_BBT() = default;

u32 BBMgr_GMPF_NFC_IMX28_BBT::Initialize() {
  ImxDbbtLayout::Initialize();
  // One byte per device block, in which bit s means that socket s lists the block.
  if (m_bb_flags.empty() && !m_bb_flags.Alloc(m_api_p, m_dev_blocks))
    Raise(553, __LINE__, kSchemeFile, kImxFormat.texts.malloc);
  m_bb_flags.FillBytes(0);
  return 0;
}

bool BBMgr_GMPF_NFC_IMX28_BBT::BB_InitialHandleBBMark() {
  // Starting at -1, the counter ends one below the number of headers: two sockets with headers
  // leave 1.
  m_dbbt_hdr_count = -1;
  m_dbbt_bb_count.fill(0);
  m_header_seen.fill(false);
  m_list_found.fill(false);
  m_stop = false;
  m_bb_flags.FillBytes(0);
  return true;
}

void BBMgr_GMPF_NFC_IMX28_BBT::Analyze(u32 s, int index, const u8* p) {
  const bbm::kit::ImxTexts& t = kImxFormat.pageTexts;
  const u32 trace = m_imx.m_trace_level;
  const int dut = static_cast<int>(bbm::kit::SktNumber(s));
  const u32 pb = m_page_sz_bytes;
  if (!m_header_seen[s]) {
    // The length test protects the read of p[18]. A header page returns below and is never tried
    // as its own list.
    if (pb < 19 || std::memcmp(p + 14, "DBBT", 4) != 0) return;
    m_header_seen[s] = true;
    m_dbbt_bb_count[s] = p[18];
    ++m_dbbt_hdr_count;
    if (trace != 0 && index < 5)
      m_api_p->LogWrite(hostif::Format(t.fingerprint, dut, index, 18, p[18]).c_str());
    return;
  }
  const u32 n = m_dbbt_bb_count[s];
  // A count of 0 needs no list, and the first acceptable list wins.
  if (m_list_found[s] || n == 0 || pb < 5 || p[4] != n) return;
  if (trace > 1)
    m_api_p->LogWrite(hostif::Format(t.tableSearch, dut, index, n, p[4], p[5], p[6], p[7]).c_str());
  // The list must lie in the page and name blocks of the device; otherwise the socket has no
  // table to go by.
  if (u64{8} + 4 * u64{n} > pb) return;
  // All entries are checked before any flag is set, so a rejected page leaves no partial list and
  // a later page can still match. Bytes 0x2C, 0x01 name block 44 + 256 = 300.
  for (u32 i = 0; i < n; ++i)
    if (p[8 + 4 * i] + 256u * p[9 + 4 * i] >= m_dev_blocks) return;
  m_list_found[s] = true;
  m_api_p->LogWrite(hostif::Format(t.tableFound, dut, index, n).c_str());
  for (u32 i = 0; i < n; ++i) {
    const u32 b = p[8 + 4 * i] + 256u * p[9 + 4 * i];
    // The OR keeps other sockets' bits: sockets 1 and 3 both listing a block give 0x0A.
    m_bb_flags[b] = static_cast<u8>(m_bb_flags[b] | (1u << s));
    if (trace > 1) m_api_p->LogWrite(hostif::Format(t.tableEntry, dut, s, n, i, b).c_str());
  }
}

bool BBMgr_GMPF_NFC_IMX28_BBT::BB_TableAnalyzeResult(int index, u16** pages) {
  if (m_bb_flags.empty()) return false;
  const bbm::kit::ImxTableRead how{
      kImxFormat.pageTexts, m_imx.m_trace_level, {}, kImxFormat.texts.flexmemcpy, kSchemeFile};
  return bbm::kit::ImxReadTablePage(*this, m_imx.m_page_data, how, index, pages,
                                    [&](const std::array<const u8*, kMaxSockets>& bytes) {
                                      for (u32 s = 0; s < kMaxSockets; ++s)
                                        if (bytes[s]) Analyze(s, index, bytes[s]);
                                    });
}

bool BBMgr_GMPF_NFC_IMX28_BBT::BB_GetBadBlockInfo(u8* info) {
  // With no header on any socket there is no table to report, and info is left unwritten.
  if (!info || m_dbbt_hdr_count == -1 || m_bb_flags.empty()) return false;
  const u32 active = ::ActiveDUTMaskGet();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!(active & (1u << s))) continue;
    // A header announcing bad blocks whose list was not found is no table to go by.
    if (m_header_seen[s] && (m_dbbt_bb_count[s] == 0 || m_list_found[s])) continue;
    m_api_p->LogWrite(hostif::Format(kImxFormat.pageTexts.mixed, bbm::kit::SktNumber(s), 1u << s,
                                     m_dbbt_hdr_count)
                          .c_str());
    // The loop goes on after a stop answer, so every active socket without a table is still
    // reported.
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0x4242, 1))
      m_stop = true;
  }
  // info must hold m_dev_blocks bytes; a socket failed above contributes no bits.
  std::memcpy(info, m_bb_flags.get(), m_dev_blocks);
  return true;
}

bool BBMgr_GMPF_NFC_IMX28_BBT::BadBlocksReadNotify() {
  return ImxDbbtLayout::BadBlocksReadNotify() || m_stop;
}

BBM_SCHEME(BBMgr_GMPF_NFC_IMX28_BBT, "Generic MPF NFC IMX28 BBT", 281, "BBMgr_GMPF_NFC_IMX28_BBT");
