// BBMgr_SkipMPF ("Skip with Partition style", 66): a whole-device image laid into up to 28
// partitions whose bounds the host gives in pages ("SMP Partition Number", "SMP Partition <n>
// Start", "... End", "... Length"). Start and End (page numbers, rounded down to blocks) bound a
// window of device blocks; its first Length (pages, rounded up to blocks) image blocks hold data
// and go into the window's good blocks in ascending order, so the bad blocks of one partition
// never shift another. Image block L is meant for device block L. Every block outside the data
// (each window's tail, the blocks before, between and behind the windows) is told to the host as
// not programmed. The scan gets a special bad-block mark list shaped by host parameters.
//
// Members other code may use:
//   m_parts[i].start / .end / .length / .size()  partition i's window and data, in blocks
//   m_block_map_p[s][L]   socket s's physical block of image block L (0xFFFFFFFF outside every
//                         window); m_block_map_p.bad(s, i) its listed bad blocks in window i
//   m_special_mark_p      the 64-entry mark list
#pragma once

#include "bbm/kit/partition_formats.h"
#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_SkipMPF : public bbm::kit::PartitionMapLayout<BBMgr_SkipMPF, BBMgr_Skip> {
 public:
  static constexpr u32 kPartitions = 28;

  using PartitionMapLayout::PartitionMapLayout;
  BBM_SCHEME_MEMBERS;

  // Reads the partitions, tells the host every block outside their data (one BlockSelectDone),
  // obtains the maps and builds the mark list.
  u32 Initialize() override;
  // Translation (a lookup), NumBlocksProgGet (m_dev_blocks) and the notification are the
  // partition layout's; the read count is BBMgr_Skip's.
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_SkipMPF() override;

  // Rebuilds the four maps; a window with too few good blocks fails its socket ("Not enough
  // blocks in partition %d on DUT%d \n"). True when the host asked to stop.
  bool MapBlocks();
  bool IsPartitionUsed(u32 i) const { return i < m_parts.count() && m_parts[i].used(); }

  bbm::kit::PartitionSet m_parts{bbm::kit::kSmpPartitions, kPartitions};
};
