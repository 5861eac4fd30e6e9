#include "bbm/schemes/BBMgr_Visteon_UBI.h"

#include "bbm/kit/qmp_marks.h"
#include "hw/lm_phapi.h"

BBM_SCHEME_DTOR(BBMgr_Visteon_UBI)

u32 BBMgr_Visteon_UBI::Initialize() {
  InitializePartitions();
  // The gap of entry 1 and the gap behind the last used entry's data.
  for (u32 i = kPartitions; i-- > 0;) {
    const bool used = m_parts[i].used();
    if (used && i != kPartitions - 1) LM_Phapi::fc_printf("PassCCCCC\n");
    if (i == 0 || (!used && m_parts[i - 1].used()))
      LM_Phapi::fc_printf("m_dwPad[%d]=%x\n", static_cast<int>(i), m_dwPad[i]);
  }
  const u32 main_bytes = m_page_size * static_cast<u32>(m_dev_word_size);
  if (main_bytes != 512 && main_bytes != 2048 && main_bytes != 4096 && main_bytes != 8192)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  if (m_special_mark_p.empty())
    bbm::kit::BuildSpareByteMarks(*this, m_special_mark_p, {512, 2048, 4096, 8192},
                                  "device data width specified niether 16 nor 8!?", kSchemeFile);
  u32 mtd1 = 0;
  if (m_api_p->ParamValueGet("MTD1 Start block", &mtd1)) {
    m_MTD1_StartBLK = mtd1;
    LM_Phapi::fc_printf("m_MTD1_StartBLK=%x\n", m_MTD1_StartBLK);
  }
  return 0;
}

int BBMgr_Visteon_UBI::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data,
                                   ImagePageInfo& info) {
  if (block >= NumBlocksProgGet() || page >= m_pages_per_block) Raise(40, __LINE__, kSchemeFile);
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  u32 phys[kMaxSockets];
  m_block_map_p.Translate(block, phys);
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (phys[s] != 0xFFFFFFFFu) continue;
    mode = per_socket;
    data[s] = nullptr;
  }
  return 0;
}

bool BBMgr_Visteon_UBI::MapBlocks() {
  bbm::kit::MapRules rules = FitRules();
  rules.noSpill = [](u32) { return true; };
  rules.spilled = [this](u32, u32 logical, u32 would_be) {
    if (would_be >= m_MTD1_StartBLK)
      LM_Phapi::fc_printf("m_dwBlockMap[3][%x]=%x\n", logical, 0xFFFFFFFFu);
  };
  // A shortage, a Length above its window included, is reported below the first MTD area only;
  // above it the blocks without a good block are withheld.
  rules.shortageFor = [this](u32 i) { return m_parts[i].start < m_MTD1_StartBLK; };
  return BuildMaps(m_parts, rules, kShortText);
}

BBM_SCHEME(BBMgr_Visteon_UBI, "BBM_Visteon_UBI", 276, "BBMgr_Visteon_UBI");
