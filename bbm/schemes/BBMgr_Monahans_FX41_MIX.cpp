#include "bbm/schemes/BBMgr_Monahans_FX41_MIX.h"

#include <algorithm>
#include <string>

#include "bbm/kit/fx_region.h"
#include "hostif/format.h"

namespace {

constexpr u8 kEndBlockSpare[8] = {0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB};

}  // namespace

BadBlockMgr* BBMgr_Monahans_FX41_MIX::Construct(BB_SCHEME_PARAMS* params, int id) {
  FlashProgAPI* api = params->progApi;
  QueryFn query = nullptr;
  if (!GetBBSchemeCallBack(id, &query))
    api->ErrorRaise(
        553, __LINE__, kSchemeFile,
        hostif::Format("%s ID=0x%2X", "Unsupported ", static_cast<unsigned>(id)).c_str());
  const char* name = nullptr;
  if (!BBSchemeGetName(query, &name) || !name)
    api->ErrorRaise(553, __LINE__, kSchemeFile, "Error, BBM not contructed");
  api->LogWrite((std::string("Bad blocking scheme = ") + name).c_str());
  BadBlockMgr* object = nullptr;
  if (!BBSchemeContruct(query, params, &object) || !object)
    api->ErrorRaise(553, __LINE__, kSchemeFile, "Error, BBM not contructed");
  return object;
}

BBMgr_Monahans_FX41_MIX::~BBMgr_Monahans_FX41_MIX() {
  LM_Phapi::fc_printf("BBMgr_Monahans_FX41_MIX: dtor\n");
  // The pool gives buffers back last in, first out: the later sub-scheme goes first.
  if (m_fxScheme) {
    m_fxScheme->DeleteObj();
    m_fxScheme = nullptr;
  }
  if (m_monahansScheme) {
    m_monahansScheme->DeleteObj();
    m_monahansScheme = nullptr;
  }
}

u32 BBMgr_Monahans_FX41_MIX::Initialize() {
  LM_Phapi::fc_printf("BBMgr_Monahans_FX41_MIX::Initialize () m_dev_word_size = #%dByte\n",
                      static_cast<int>(m_dev_word_size));
  BadBlockMgr::Initialize();
  if (m_mainarea_sz_bytes != 2048)
    Raise(553, __LINE__, kSchemeFile, "Only 2048 page devices supportted by this BBM now");
  u32 value = 0;
  m_monahansBlocks = m_api_p->ParamValueGet("MONFX41_MIX: Monahans blocks", &value) ? value : 6;
  constexpr const char* kReserved = "MON: Number of Reserved blocks";
  m_reservedCount = m_api_p->ParamValueGet(kReserved, &value) ? value : m_monahansBlocks - 1;
  m_api_p->LogWrite(hostif::Format("Monahans Managed Area takes #%d blocks(in the front of the "
                                   "chip) and reserved #%d blocks for BB(at the end of the "
                                   "chip)\n",
                                   static_cast<int>(m_monahansBlocks),
                                   static_cast<int>(m_reservedCount))
                        .c_str());
  // The FlashFX area is what the other two leave of the device and of the image.
  const u64 taken = u64{m_reservedCount} + m_monahansBlocks;
  if (m_monahansBlocks == 0 || taken >= m_dev_blocks || taken >= m_img_blocks)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("the value of '%s' (%u) and 'MONFX41_MIX: Monahans blocks' (%u) leave "
                         "no FlashFX area on %u blocks",
                         kReserved, m_reservedCount, m_monahansBlocks,
                         std::min(m_dev_blocks, m_img_blocks))
              .c_str());

  BB_SCHEME_PARAMS params{
      m_dev_blocks,     m_img_blocks,    m_pages_per_block, m_blk_bad_max,
      m_page_size,      m_spare_size,    m_api_p,           static_cast<u8>(m_bus_width),
      m_die_area_start, m_die_img_start, m_die_area_end,    m_die_img_end,
      m_whole_max_size};
  if (!m_monahansScheme) m_monahansScheme = Construct(&params, 108);
  params.numDevBlocks = m_dev_blocks - static_cast<u32>(taken);
  params.numImgBlocks = m_img_blocks - static_cast<u32>(taken);
  if (!m_fxScheme) {
    // The FlashFX scheme numbers its area from block M: it is handed the host's required good
    // block area in that numbering, the part inside its area.
    m_fxHost = bbm::kit::RegionHost(m_api_p, m_monahansBlocks, params.numDevBlocks);
    params.progApi = &m_fxHost;
    m_fxScheme = Construct(&params, 210);
  }
  if (!m_monahansScheme) Raise(553, __LINE__, kSchemeFile, "Monahans not contructed");
  m_monahansScheme->Initialize();
  m_monahansScheme->NewImageDataNotify();
  if (!m_fxScheme) Raise(553, __LINE__, kSchemeFile, "FX41 not contructed");
  m_fxScheme->Initialize();
  m_fxScheme->NewImageDataNotify();

  m_api_p->BlockSelect(1, m_fxScheme->NumBlocksProgGet() + m_monahansBlocks - 2, 1);
  m_api_p->BlockSelect(1, m_fxScheme->NumBlocksProgGet() + m_monahansBlocks - 1, 1);
  m_api_p->BlockSelectDone();
  return 0;
}

u32 BBMgr_Monahans_FX41_MIX::FirstEndBlock() {
  return m_fxScheme->NumBlocksProgGet() + m_monahansBlocks - 2;
}

u32 BBMgr_Monahans_FX41_MIX::NumBlocksProgGet() {
  if (!m_fxScheme) return 0;  // before Initialize
  return std::min({m_fxScheme->NumBlocksProgGet() + m_monahansBlocks, m_dev_blocks, m_img_blocks});
}

void BBMgr_Monahans_FX41_MIX::BlockNumTranslate(u32 logical, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = logical;
  if (!m_monahansScheme || !m_fxScheme) Raise(32, __LINE__, kSchemeFile, "not intialized");
  if (logical < m_monahansBlocks) {
    m_monahansScheme->BlockNumTranslate(logical, phys);
    return;
  }
  if (logical >= m_dev_blocks - m_reservedCount)
    Raise(553, __LINE__, kSchemeFile, "BlockNumTranslate() blk over range!");
  m_fxScheme->BlockNumTranslate(logical - m_monahansBlocks, phys);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] += m_monahansBlocks;
  if (logical >= FirstEndBlock())
    LM_Phapi::fc_printf("BlockNumTranslate blk = %d translated_block_nums[0] = %d\n",
                        static_cast<int>(logical), static_cast<int>(phys[0]));
}

int BBMgr_Monahans_FX41_MIX::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                         ImagePageInfo& info) {
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_block) Raise(40, __LINE__, kSchemeFile);

  mode = common;
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk < FirstEndBlock() || page != 0)
    return m_monahansScheme->PageDataGet(blk, page, mode, data, info);
  if (blk >= m_dev_blocks - m_reservedCount)
    Raise(553, __LINE__, kSchemeFile, "PageDataGet() block_num over range!");
  const int result = m_fxScheme->PageDataGet(blk - m_monahansBlocks, 0, mode, data, info);
  // The map pages are the FlashFX scheme's own buffers, one per socket.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (data[s] && (mode == per_socket || s == 0))
      std::copy(kEndBlockSpare, kEndBlockSpare + 8, data[s] + m_mainarea_sz_bytes);
  return result;
}

int BBMgr_Monahans_FX41_MIX::ReportBadBlock(u16 socketMask, u32 blk) {
  if (const int r = BadBlockMgr::ReportBadBlock(socketMask, blk)) return r;
  if (!m_monahansScheme || !m_fxScheme) return 0;
  int r = m_monahansScheme->ReportBadBlock(socketMask, blk);
  if (blk >= m_monahansBlocks && blk < m_dev_blocks - m_reservedCount)
    r = m_fxScheme->ReportBadBlock(socketMask, blk - m_monahansBlocks);
  return r;
}

void BBMgr_Monahans_FX41_MIX::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (m_monahansScheme) m_monahansScheme->NewDevicesNotify();
  if (m_fxScheme) m_fxScheme->NewDevicesNotify();
}

bool BBMgr_Monahans_FX41_MIX::BadBlocksReadNotify() {
  return BadBlockMgr::BadBlocksReadNotify() ||
         (m_monahansScheme && m_monahansScheme->BadBlocksReadNotify()) ||
         (m_fxScheme && bbm::kit::RegionBadBlocksReadNotify(*m_fxScheme));
}

u32 BBMgr_Monahans_FX41_MIX::QueryExpOnChipECCState(int block) {
  return static_cast<u32>(block) < m_monahansBlocks ? 0 : 15;
}

BBM_SCHEME(BBMgr_Monahans_FX41_MIX, "Monahans_FX41_MIX", 236, "BBMgr_Monahans_FX41_MIX");
