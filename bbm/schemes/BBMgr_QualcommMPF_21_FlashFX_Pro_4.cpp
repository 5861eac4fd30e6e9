#include "bbm/schemes/BBMgr_QualcommMPF_21_FlashFX_Pro_4.h"

#include <algorithm>

#include "bbm/kit/fx_region.h"
#include "hostif/format.h"

namespace {

constexpr u8 kMarker[8] = {0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB};
constexpr u32 kQmpId = 115;
constexpr u32 kFxId = 210;
constexpr u32 kNoBlock = 0xFFFFFFFFu;

}  // namespace

BBMgr_QualcommMPF_21_FX4::BBMgr_QualcommMPF_21_FX4(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}

BBMgr_QualcommMPF_21_FX4::~BBMgr_QualcommMPF_21_FX4() {
  LM_Phapi::fc_printf("BBMgr_QualcommMPF_21_FX4: dtor\n");
  if (m_pQMPV21) m_pQMPV21->DeleteObj();
  if (m_pFX41) m_pFX41->DeleteObj();
  m_pQMPV21 = m_pFX41 = nullptr;
}

BadBlockMgr* BBMgr_QualcommMPF_21_FX4::Construct(BB_SCHEME_PARAMS* params, int id) {
  QueryFn query = nullptr;
  if (!GetBBSchemeCallBack(id, &query))
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s ID=0x%2X", "Unsupported ", static_cast<unsigned>(id)).c_str());
  const char* name = nullptr;
  if (!BBSchemeGetName(query, &name) || !name)
    Raise(553, __LINE__, kSchemeFile, "Error, BBM not contructed");
  m_api_p->LogWrite((std::string("Bad blocking scheme = ") + name).c_str());
  BadBlockMgr* scheme = nullptr;
  if (!BBSchemeContruct(query, params, &scheme) || !scheme)
    Raise(553, __LINE__, kSchemeFile, "Error, BBM not contructed");
  return scheme;
}

u32 BBMgr_QualcommMPF_21_FX4::FirstTableBlock() const {
  return m_FXstartBlock + m_pFX41->NumBlocksProgGet() - 2;
}

u32 BBMgr_QualcommMPF_21_FX4::Initialize() {
  LM_Phapi::fc_printf("BBMgr_QualcommMPF_21_FX4::Initialize () m_dev_word_size = #%dByte\n",
                      static_cast<int>(m_dev_word_size));
  BadBlockMgr::Initialize();
  if (m_mainarea_sz_bytes != 2048)
    Raise(553, __LINE__, kSchemeFile, "Only 2048 page devices supportted by this BBM now");
  u32 n = 0;
  SFValueGetPrivate("QMP Max Partitions", &n, __LINE__, kSchemeFile);
  const std::string start_key = hostif::Format("QMP Partition %d Start", static_cast<int>(n - 1));
  SFValueGetPrivate(start_key.c_str(), &m_FXstartBlock, __LINE__, kSchemeFile);
  SFValueGetPrivate("QMP Data Offset", &m_dwQMPDataOffset, __LINE__, kSchemeFile);
  const u64 block_words = u64{m_page_size + m_spare_size} * m_pages_per_block;
  m_dwQMPDataOffsetBlks = block_words ? static_cast<u32>(m_dwQMPDataOffset / block_words) : 0;
  m_api_p->LogWrite(
      hostif::Format("m_FXstartBlock= #%d \n", static_cast<int>(m_FXstartBlock)).c_str());
  LM_Phapi::fc_printf("m_dev_blocks= %d\n", static_cast<int>(m_dev_blocks));
  // The FX scheme is built for the blocks from S on: S must leave it some of the device and of
  // the image.
  if (m_FXstartBlock >= m_dev_blocks || m_FXstartBlock >= m_img_blocks)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s = %u leaves no blocks of the device (%u) or the image (%u)",
                         start_key.c_str(), m_FXstartBlock, m_dev_blocks, m_img_blocks)
              .c_str());

  // The composite's own construction values, in the order of its constructor.
  BB_SCHEME_PARAMS params{
      m_dev_blocks,     m_img_blocks,    m_pages_per_block, m_blk_bad_max,
      m_page_size,      m_spare_size,    m_api_p,           static_cast<u8>(m_bus_width),
      m_die_area_start, m_die_img_start, m_die_area_end,    m_die_img_end,
      m_whole_max_size};
  if (!m_pQMPV21) m_pQMPV21 = Construct(&params, kQmpId);
  if (!m_pFX41) {
    BB_SCHEME_PARAMS fx = params;
    fx.numDevBlocks = m_dev_blocks - m_FXstartBlock;
    fx.numImgBlocks = m_img_blocks - m_FXstartBlock;
    // The FX scheme numbers its blocks from S: it is handed the host's required good block area
    // in that numbering, the part from S on.
    m_fx_host = bbm::kit::RegionHost(m_api_p, m_FXstartBlock, fx.numDevBlocks);
    fx.progApi = &m_fx_host;
    m_pFX41 = Construct(&fx, kFxId);
  }
  if (!m_pQMPV21) Raise(553, __LINE__, kSchemeFile, "QualcommMPF V2.1 not contructed");
  m_pQMPV21->Initialize();
  m_pQMPV21->NewImageDataNotify();
  if (!m_pFX41) Raise(553, __LINE__, kSchemeFile, "FX41 not contructed");
  // The FX scheme names its blocks from S on as its own 0, 1, ...; what it selects at the host
  // in its own numbering would change the QMP scheme's selection of the low blocks. Their
  // selection is put back (the FX table blocks are selected below in the device's numbering).
  std::vector<bool> kept(m_dev_blocks - m_FXstartBlock);
  for (u32 b = 0; b < kept.size(); ++b) kept[b] = m_api_p->BlockSelected(1, b);
  m_pFX41->Initialize();
  m_pFX41->NewImageDataNotify();
  bool changed = false;
  for (u32 b = 0; b < kept.size(); ++b)
    if (m_api_p->BlockSelected(1, b) != kept[b]) {
      m_api_p->BlockSelect(1, b, kept[b] ? 1 : 0);
      changed = true;
    }
  if (changed) m_api_p->BlockSelectDone();
  // The inner schemes' Initialize registered them with LM_Phapi: the composite is the scheme.
  LM_Phapi::RegisterAPI(this);

  for (u32 k = 0; k < 2; ++k) {
    const u32 b = FirstTableBlock() + k;
    if (b < m_dev_blocks) m_api_p->BlockSelect(1, b, 1);
  }
  m_api_p->BlockSelectDone();
  return 0;
}

u32 BBMgr_QualcommMPF_21_FX4::NumBlocksProgGet() {
  const u32 f = m_pFX41 ? m_pFX41->NumBlocksProgGet() : 0;
  return static_cast<u32>(std::min<u64>({u64{m_FXstartBlock} + f, m_dev_blocks, m_img_blocks}));
}

void BBMgr_QualcommMPF_21_FX4::BlockNumTranslate(u32 logical, u32* phys) {
  for (u32 s = 0; s < kMaxSockets; ++s) phys[s] = logical;
  if (!m_pQMPV21 || !m_pFX41) return;
  if (u64{logical} < u64{m_FXstartBlock} + m_dwQMPDataOffsetBlks) {
    m_pQMPV21->BlockNumTranslate(logical, phys);
    return;
  }
  if (logical >= m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile, "BlockNumTranslate() blk over range!");
  const u32 t = FirstTableBlock();
  const u32 l = logical < t ? logical - m_dwQMPDataOffsetBlks : logical;
  m_pFX41->BlockNumTranslate(l - m_FXstartBlock, phys);
  // The FX scheme's blocks count from S; a block it places nowhere stays placed nowhere.
  for (u32 s = 0; s < kMaxSockets; ++s)
    if (phys[s] != kNoBlock) phys[s] += m_FXstartBlock;
  if (logical >= t)
    LM_Phapi::fc_printf("BlockNumTranslate blk = %d translated_block_nums[0] = %d\n",
                        static_cast<int>(logical), static_cast<int>(phys[0]));
}

int BBMgr_QualcommMPF_21_FX4::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data,
                                          ImagePageInfo& info) {
  if (block >= NumBlocksProgGet() || page >= m_pages_per_block) Raise(40, __LINE__, kSchemeFile);
  mode = common;
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block < FirstTableBlock() || page != 0)
    return m_pQMPV21->PageDataGet(block, page, mode, data, info);
  m_pFX41->PageDataGet(block - m_FXstartBlock, 0, mode, data, info);
  // The marker goes into the composite's own copy of each socket's page; a socket the FX
  // scheme gave no data keeps none.
  const DATA_MODE_E from = mode;
  u8* given[kMaxSockets];
  for (u32 s = 0; s < kMaxSockets; ++s) given[s] = data[from == common ? 0 : s];
  mode = per_socket;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!given[s]) {
      data[s] = nullptr;
      continue;
    }
    std::vector<u8>& own = m_marked[s];
    own.assign(given[s], given[s] + m_page_sz_bytes);
    std::copy(kMarker, kMarker + 8, own.begin() + m_mainarea_sz_bytes);
    data[s] = own.data();
  }
  return 0;
}

int BBMgr_QualcommMPF_21_FX4::PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info) {
  return BadBlockMgr::PageDataGetRead(block, page, data, info);
}

int BBMgr_QualcommMPF_21_FX4::ReportBadBlock(u16 socketMask, u32 block) {
  BadBlockMgr::ReportBadBlock(socketMask, block);
  if (!m_pQMPV21 || !m_pFX41 || block >= m_dev_blocks) return 0;
  if (block < m_FXstartBlock) return m_pQMPV21->ReportBadBlock(socketMask, block);
  return m_pFX41->ReportBadBlock(socketMask, block - m_FXstartBlock);
}

void BBMgr_QualcommMPF_21_FX4::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (m_pQMPV21) m_pQMPV21->NewDevicesNotify();
  if (m_pFX41) m_pFX41->NewDevicesNotify();
}

bool BBMgr_QualcommMPF_21_FX4::BadBlocksReadNotify() {
  bool result = BadBlockMgr::BadBlocksReadNotify();
  if (!result && m_pQMPV21) result = m_pQMPV21->BadBlocksReadNotify();
  if (!result && m_pFX41) result = bbm::kit::RegionBadBlocksReadNotify(*m_pFX41);
  // Diagnostic translations, only of blocks the image has.
  for (u32 blk : {1792u, 2048u}) {
    if (blk >= NumBlocksProgGet()) continue;
    u32 phys[kMaxSockets];
    BlockNumTranslate(blk, phys);
    LM_Phapi::fc_printf("blk %d, translated_block_nums[3] %d\n", static_cast<int>(blk),
                        static_cast<int>(phys[3]));
  }
  return result;
}

BBM_SCHEME(BBMgr_QualcommMPF_21_FX4, "Qualcomm V2.1 FlashFXPro 4", 279,
           "BBMgr_QualcommMPF_21_FlashFX_Pro_4");
