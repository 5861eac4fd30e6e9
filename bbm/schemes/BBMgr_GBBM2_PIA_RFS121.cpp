#include "bbm/schemes/BBMgr_GBBM2_PIA_RFS121.h"

BBMgr_GBBM2_PIA_RFS121::BBMgr_GBBM2_PIA_RFS121(BBM_CTOR_PARAMS) : GbbmPiaLayout(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_GBBM2_PIA_RFS121::ctor\n");
}

BBM_SCHEME_DTOR(BBMgr_GBBM2_PIA_RFS121)

void BBMgr_GBBM2_PIA_RFS121::LargePageCode(const BadBlockMgr& m, const u8* page, u8 kind, u8* g) {
  if (kind > kLastKind) {
    LM_Phapi::fc_printf("special_block = %d\n", static_cast<int>(kind));
    bbm::kit::RaiseFor(m, 552, __LINE__, kSchemeFile, "Not a special block.");
  }
  bbm::kit::GbbmPiaCode(page, g);
}

void BBMgr_GBBM2_PIA_RFS121::InitializePartInfo() {
  const u32 n = ReadPartitions();
  u32 used = 1;
  for (u32 i = 0; i < n; ++i) used += partStart[i] != 0;
  // With no partition at block 0 the table would carry an entry that was never read (and 32
  // entries past the 31 the page holds).
  CheckPartitionCount(used, n);
  m_partition_num = static_cast<u8>(used);
  LM_Phapi::fc_printf("m_partition_num = %d\n", static_cast<int>(m_partition_num));
}

u32 BBMgr_GBBM2_PIA_RFS121::Initialize() {
  InitializePartInfo();
  u32 unlocked = 0;
  BeginInitialize(&unlocked);
  AllocPageImages();
  ReadAreas();
  SetUnlocked(unlocked);
  CheckAreas();
  bbm::kit::CheckGbbmPiaPage(*this, kSchemeFile);
  m_ready = true;
  SelectForProgramAndErase(m_usRBAStartNo, m_usRBAStartNo + 6);
  return 0;
}

BBM_SCHEME(BBMgr_GBBM2_PIA_RFS121, "Samsung GBBM2.2 For PIA File", 77, "BBMgr_GBBM2_PIA_RFS121");
