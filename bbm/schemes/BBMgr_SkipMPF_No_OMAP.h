// BBMgr_SkipMPF_No_OMAP ("Skip with Partition style", 149): a whole-device image laid into up to
// 16 partitions whose bounds the host gives in pages ("SMP Partition Number", "SMP Partition
// <n> Start", "... End", "... Length"), each a window of device blocks whose data skips the
// window's own bad blocks, so a partition keeps its data inside its window whatever the other
// partitions' bad blocks are. Every page comes from the image unchanged. The tails of partitions
// 2 and up are left unprogrammed; partition 1's tail and the blocks outside every window stay
// selected. Outside the windows there is no block to program (translation 0xFFFFFFFF), and
// partition 1's tail blocks that its bad blocks push past its End get none either, so they never
// land on partition 2's blocks.
#pragma once

#include "bbm/kit/partition_formats.h"
#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_SkipMPF_No_OMAP
    : public bbm::kit::PartitionMapLayout<BBMgr_SkipMPF_No_OMAP, BBMgr_Skip> {
 public:
  static constexpr u32 kPartitions = 16;

  using PartitionMapLayout::PartitionMapLayout;
  BBM_SCHEME_MEMBERS;

  // Reads the partitions, deselects the tails of partitions 2 and up (one BlockSelectDone) and
  // obtains the maps.
  u32 Initialize() override;
  ~BBMgr_SkipMPF_No_OMAP() override;

  // Rebuilds the four maps; a Length above its window or a window with too few good blocks
  // fails its socket ("Not enough blocks in partition %d on DUT%d \n"). True when the host asked
  // to stop.
  bool MapBlocks();

  bbm::kit::PartitionSet m_parts{bbm::kit::kSmpPartitions, kPartitions};
};
