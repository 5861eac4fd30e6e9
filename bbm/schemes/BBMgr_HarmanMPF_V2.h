// BBMgr_HarmanMPF_V2 ("Harman Multiple Partition V2 style"): the Harman sixteen-partition
// layout (64-code mark list, "... on DUT%d" shortage text) with valid page counts: from the
// fifth partition on, each used partition of the run that starts at partition 1 has "QMP
// Partition <n> validpagecnt" V, counted from the first page of its first data block, and the
// pages of its last data block past page V - pages x (Length - 1) are not programmed on any
// socket.
#pragma once

#include <vector>

#include "bbm/kit/sixteen_partitions.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_HarmanMPF_V2
    : public bbm::kit::SixteenPartitionLayout<BBMgr_HarmanMPF_V2, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kMarkCodes = 64;
  static constexpr u32 kFirstCounted = 4;  // the first partition index with a valid page count

  using SixteenPartitionLayout::SixteenPartitionLayout;
  BBM_SCHEME_MEMBERS;

  // Reads the 48 partition parameters, counts the partitions in use and reads their valid
  // page counts, deselects what lies outside the partitions' data (one BlockSelectDone per
  // partition index, from 15 down to 0), obtains the maps and builds the 64-code mark list.
  u32 Initialize() override;
  // The image page, but none (on any socket) for the pages of a counted partition's last data
  // block beyond its valid page count. Read-back takes every page (the base's read).
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_HarmanMPF_V2() override;

  bool MapBlocks() { return MapPartitions("Not enough blocks in partition %d on DUT%d \n"); }

  std::vector<u32> m_validPageCnt = std::vector<u32>(kPartitions, 0);
  u32 m_partCount = 0;  // used partitions counted from index 0 without a gap
  bbm::kit::NumberedNames m_validPageCntName{"QMP Partition %d validpagecnt", 1, kPartitions};
};
