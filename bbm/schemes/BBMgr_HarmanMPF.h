// BBMgr_HarmanMPF ("Harman Multiple Partition style"): the sixteen-partition layout of a
// whole-device image ("QMP Partition <n> Start", "... End", "... Length", n = 1 .. 16), each
// partition's data in the first good blocks of its window, the blocks without partition data
// deselected, pages from the image unchanged. The special bad-block mark list has 64 codes for
// every page size.
#pragma once

#include "bbm/kit/sixteen_partitions.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_HarmanMPF : public bbm::kit::SixteenPartitionLayout<BBMgr_HarmanMPF, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kMarkCodes = 64;

  using SixteenPartitionLayout::SixteenPartitionLayout;
  BBM_SCHEME_MEMBERS;

  // Reads the 48 partition parameters, deselects what lies outside the partitions' data (one
  // BlockSelectDone per partition index, from 15 down to 0), obtains the maps and builds the
  // 64-code mark list.
  u32 Initialize() override;
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_HarmanMPF() override;

  // Rebuilds the four maps; a window with too few good blocks fails its socket ("Not enough
  // blocks in partition %d on DUT%d \n"). True when the host asked to stop.
  bool MapBlocks() { return MapPartitions("Not enough blocks in partition %d on DUT%d \n"); }
};
