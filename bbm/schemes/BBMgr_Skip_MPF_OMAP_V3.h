// BBMgr_Skip_MPF_OMAP_V3 ("SKIP MPF OMAP V3"): the numbered-partition skip layout with 256
// partitions ("QMP Partition <i+1> Start", "... End", "... Length", "... Attribute"), each window
// skipping its socket's bad blocks, the blocks outside the partitions' data told to the host as
// not programmed, a window short of good blocks failing its socket. The blocks of a partition
// whose attribute is 4 are programmed with the device's on-chip ECC. The pages are the image's;
// the scan checks the image pages' marks by the base's rule.
#pragma once

#include <vector>

#include "bbm/kit/qmpf_layout.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Skip_MPF_OMAP_V3 : public bbm::kit::QmpfLayout<BBMgr_Skip_MPF_OMAP_V3, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 256;
  static constexpr bbm::kit::PartitionFormat kFormat{{"QMP Partition %d Start"},
                                                     {"QMP Partition %d End"},
                                                     {"QMP Partition %d Length"},
                                                     {"QMP Partition %d Attribute"}};
  static constexpr bool kMarkTable = false;
  static constexpr const char* kShortText = "Not enough blocks in partition %d on SKT %d \n";
  static constexpr u32 kOnChipEccAttribute = 4;

  using QmpfLayout::QmpfLayout;
  BBM_SCHEME_MEMBERS;

  // The partition layout's Initialize, then each block's attribute: that of the partition whose
  // window holds it (Start below the device, an attribute other than 0xFFFFFFFF, End not below
  // Start; later partitions win), 1 elsewhere.
  u32 Initialize() override;
  // 15 (on-chip ECC) for a block of an attribute-4 partition, 0 for any other.
  u32 QueryExpOnChipECCState(int block) override;
  ~BBMgr_Skip_MPF_OMAP_V3() override;

  std::vector<u32> m_blk_attr;  // one per device block
};
