#include "bbm/schemes/BBMgr_Skip_MPF_OMAP.h"

#include "bbm/kit/no_partition.h"

BBM_SCHEME_DTOR(BBMgr_Skip_MPF_OMAP)

u32 BBMgr_Skip_MPF_OMAP::Initialize() {
  BadBlockMgr::Initialize();
  SetUpPartitions();
  bbm::kit::DeselectAllWithoutPartitions(m_api_p, m_parts, m_dev_blocks);
  u32 codes = 0;
  switch (m_mainarea_sz_bytes) {
    case 512:
      codes = 16;
      break;
    case 2048:
      codes = 64;
      break;
    case 4096:
      codes = 224;
      break;
    default:
      // The mark list of other page sizes is not defined.
      Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  }
  BuildPartitionMarks(codes);
  return 0;
}

BBM_SCHEME(BBMgr_Skip_MPF_OMAP, "Qualcomm Multiple Partition style", 217, "BBMgr_Skip_MPF_OMAP");
