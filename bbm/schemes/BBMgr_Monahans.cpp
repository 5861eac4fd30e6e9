#include "bbm/schemes/BBMgr_Monahans.h"

BBMgr_Monahans::~BBMgr_Monahans() {
  ReleaseTables();
  LM_Phapi::fc_printf("BBMgr_Monahans: dtor\n");
}

u32 BBMgr_Monahans::Initialize() {
  BeginInitialize("BBMgr_Monahans");
  m_reserved_blocks = 16;
  ReadReserveCount("MON: Number of Reserved blocks");
  if (ReadSpareAreaOption()) bbm::kit::kMonahansTableEcc.Check(*this, kSchemeFile);
  ReadReserveOptions();
  ReserveAndAllocate();
  return 0;
}

void BBMgr_Monahans::TableEcc(u8* page) {
  if (m_update_ecc) bbm::kit::kMonahansTableEcc.Apply(page, bbm::kit::PageGeometryOf(*this));
}

BBM_SCHEME(BBMgr_Monahans, "Monahans BBM", 108, "BBMgr_Monahans");
