#include "bbm/schemes/BBMgr_Monahans_InternalECC_V2.h"

BBMgr_Monahans_InternalECC_V2::~BBMgr_Monahans_InternalECC_V2() {
  ReleaseTables();
  LM_Phapi::fc_printf("BBMgr_Monahans_InternalECC_V2: dtor\n");
}

u32 BBMgr_Monahans_InternalECC_V2::Initialize() {
  BeginInitialize("BBMgr_Monahans_InternalECC_V2");
  m_soft_ecc_blocks = 1;
  u32 value = 0;
  if (m_api_p->ParamValueGet("OMAP ECC Block Cnt", &value))
    m_soft_ecc_blocks = static_cast<s32>(value);
  m_reserved_blocks = 16;
  ReadReserveCount("MON: Number of Reserved blocks");
  if (ReadSpareAreaOption()) TableLayout().Check(*this, kSchemeFile);
  ReadReserveOptions();
  ReserveAndAllocate();
  return 0;
}

u32 BBMgr_Monahans_InternalECC_V2::QueryExpOnChipECCState(int block) {
  return m_soft_ecc_blocks > block ? 0 : 15;
}

const bbm::kit::SpareLayout& BBMgr_Monahans_InternalECC_V2::TableLayout() const {
  return m_soft_ecc_blocks > 0 ? bbm::kit::kMonahansTableEcc : bbm::kit::kOnChipEccGroups;
}

void BBMgr_Monahans_InternalECC_V2::TableEcc(u8* page) {
  const bbm::kit::PageGeometry g = bbm::kit::PageGeometryOf(*this);
  if (m_update_ecc && (g.wordSize == 1 || g.wordSize == 2)) TableLayout().Apply(page, g);
}

BBM_SCHEME(BBMgr_Monahans_InternalECC_V2, "Monahans with InternalECC V2", 233,
           "BBMgr_Monahans_InternalECC_V2");
