#include "bbm/schemes/BBMgr_HarmanMPF.h"

BBM_SCHEME_DTOR(BBMgr_HarmanMPF)

u32 BBMgr_HarmanMPF::Initialize() {
  BadBlockMgr::Initialize();
  SetUpPartitions();
  BuildPartitionMarks(kMarkCodes);
  return 0;
}

BBM_SCHEME(BBMgr_HarmanMPF, "Harman Multiple Partition style", 190, "BBMgr_HarmanMPF");
