// BBMgr_MBBS_MPF ("Multi bad block scheme multi partition style"): a whole-device image in up to
// 16 partitions, each under one of three bad-block rules (kit/mbbs.h): blocks kept in place,
// blocks kept in good pairs, or the data skipping bad blocks. Image block L is meant for device
// block L; blocks outside the partitions' data are not programmed, and a block a socket's map
// leaves out is not programmed on that socket. The scan gets the special bad-block mark list
// of one code per spare byte.
#pragma once

#include "bbm/kit/mbbs.h"
#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_MBBS_MPF : public bbm::kit::PartitionMapLayout<BBMgr_MBBS_MPF, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = bbm::kit::MbbsLayout::kPartitions;

  using PartitionMapLayout::PartitionMapLayout;
  BBM_SCHEME_MEMBERS;

  // Reads the partitions and the rule ranges, deselects the blocks without data (from index 15
  // down, one BlockSelectDone each), obtains the maps and the flags, builds the mark list.
  u32 Initialize() override;
  // The image page; a socket whose map has no block for `blk` gets none (mode per_socket).
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool HasSpecialBBmark() override { return true; }
  bool BBMDisturbBlankCheck() override { return true; }
  ~BBMgr_MBBS_MPF() override;

  // Rebuilds each socket's map by the three rules; a partition without room for its data
  // logs "Not enough blocks in partition %d on SKT %d \n" and fails its socket. True when the
  // host asked to stop.
  bool MapBlocks();
  bool IsPartitionUsed(u32 n) const { return n < kPartitions && m_layout.parts[n].used(); }

  bbm::kit::MbbsLayout m_layout;
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_badFlags;  // 1 for a listed bad block
};
