// BBMgr_Skip_MPF_OMAP ("Qualcomm Multiple Partition style", the OMAP variant): the
// sixteen-partition layout of a whole-device image ("QMP Partition <n> Start", "... End", "...
// Length", n = 1 .. 16). Each partition's data goes per socket to the first good blocks of its
// window; a window whose bad blocks outnumber its spare blocks fails the socket; image blocks
// holding no partition data are deselected. Pages come from the image unchanged. The special
// bad-block mark list has a length by the page's data size: 16 codes for 512 bytes, 64 for
// 2048, 224 for 4096.
#pragma once

#include "bbm/kit/sixteen_partitions.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Skip_MPF_OMAP
    : public bbm::kit::SixteenPartitionLayout<BBMgr_Skip_MPF_OMAP, BBMgr_Qualcomm> {
 public:
  using SixteenPartitionLayout::SixteenPartitionLayout;
  BBM_SCHEME_MEMBERS;

  // Reads the 48 partition parameters, deselects what lies outside the partitions' data (one
  // BlockSelectDone per partition index, from 15 down to 0; with no partition used, every block
  // and one more BlockSelectDone), obtains the maps and builds the mark list. Pages of another
  // data size have no list length: error 553.
  u32 Initialize() override;
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_Skip_MPF_OMAP() override;

  // Rebuilds the four maps; a window with too few good blocks fails its socket ("Not enough
  // blocks in partition %d on SKT %d \n"). True when the host asked to stop.
  bool MapBlocks() { return MapPartitions("Not enough blocks in partition %d on SKT %d \n"); }
};
