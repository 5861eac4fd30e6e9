// BBMgr_GenericMPF ("Generic Multiple Partition"): a whole-device image laid into up to 16
// partitions. Partition i ("QMP Partition <i+1> Start", "... End", "... Length") is a window of
// device blocks [Start, End]; its first Length image blocks are programmed, into the window's
// good blocks in ascending order, so a partition keeps its data inside its own window whatever
// the other partitions' bad blocks are. Image block L is meant for device block L; only the
// partitions' data blocks are selected for programming. Small-page devices get a special
// bad-block mark record.
//
// Several schemes derive from this class (X-Loader Skip, NFC MPF, ...) and rely on its
// operations and members:
//   m_parts[i].start / .end / .length / .size()  Start, End, Length and End - Start + 1 of
//                                                partition i (Start 0xFFFFFFFF: not used)
//   m_parts.StartName(i) / EndName(i) / LengthName(i)  the partition's parameter names
//   m_block_map_p[s][L]           socket s's physical block of image block L (0xFFFFFFFF
//                                 outside every partition); m_block_map_p.bad(s, i) the listed
//                                 bad blocks of socket s inside partition i's window
//   m_special_mark_p              the 9-word mark record
#pragma once

#include "bbm/kit/partition_formats.h"
#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_GenericMPF : public bbm::kit::PartitionMapLayout<BBMgr_GenericMPF, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;

  using PartitionMapLayout::PartitionMapLayout;
  BBM_SCHEME_MEMBERS;

  // Reads the 48 partition parameters, selects exactly the partitions' data blocks (one
  // BlockSelectDone), obtains the maps and the mark record.
  u32 Initialize() override;
  // Translation, counts and the notification are the partition layout's (m_block_map_p).
  // Small-page devices (main area of at most 512 words) use the mark record.
  bool HasSpecialBBmark() override { return m_page_size <= 512; }
  ~BBMgr_GenericMPF() override;

  // Rebuilds the four maps; a window with too few good blocks for its Length fails its socket
  // ("Not enough blocks in partition %d on DUT%d \n"). True when the host asked to stop.
  bool MapBlocks();
  bool IsPartitionUsed(u32 i) const { return i < kPartitions && m_parts[i].used(); }

  bbm::kit::PartitionSet m_parts{bbm::kit::kQmpPartitions, kPartitions};
};
