#include "bbm/schemes/BBMgr_Monahans_InternalECC.h"

BBMgr_Monahans_InternalECC::~BBMgr_Monahans_InternalECC() {
  ReleaseTables();
  LM_Phapi::fc_printf("BBMgr_Monahans_InternalECC: dtor\n");
}

u32 BBMgr_Monahans_InternalECC::Initialize() {
  BeginInitialize("BBMgr_Monahans_InternalECC");
  m_reserved_blocks = 16;
  ReadReserveCount("MON: Number of Reserved blocks");
  if (ReadSpareAreaOption()) bbm::kit::kOnChipEccGroups.Check(*this, kSchemeFile);
  ReadReserveOptions();
  ReserveAndAllocate();
  return 0;
}

u32 BBMgr_Monahans_InternalECC::QueryExpOnChipECCState(int block) {
  (void)block;
  return 15;
}

void BBMgr_Monahans_InternalECC::TableEcc(u8* page) {
  const bbm::kit::PageGeometry g = bbm::kit::PageGeometryOf(*this);
  if (m_update_ecc && (g.wordSize == 1 || g.wordSize == 2))
    bbm::kit::kOnChipEccGroups.Apply(page, g);
}

BBM_SCHEME(BBMgr_Monahans_InternalECC, "Monahans with InternalECC", 230,
           "BBMgr_Monahans_InternalECC");
