// BBMgr_QualcommMPF ("Qualcomm Multiple Partition style"): a whole-device image laid into up to
// 16 partitions. Partition i (parameters "QMP Partition <i+1> Start", "... End", "... Length")
// is a window of device blocks [Start, End] whose first Length image blocks hold data; inside
// the window the data skips the socket's bad blocks, so the bad blocks of one partition never
// shift another. Image block L is meant for device block L; the blocks outside the partitions'
// data are told to the host as not programmed, and each socket's logical-to-physical map is
// built once the bad blocks are known. The scan gets a special bad-block mark list built from
// host parameters.
//
// Several schemes derive from this class and rely on its operations and members:
//   m_parts[i].start / .end / .length / .size()  Start, End, Length and End - Start + 1 of
//                                                partition i (Start 0xFFFFFFFF: not used)
//   m_parts.StartName(i) / EndName(i) / LengthName(i)  the partition's parameter names
//   m_block_map_p[s][L]           socket s's physical block of image block L (0xFFFFFFFF
//                                 outside every partition); m_block_map_p.bad(s, i) the listed
//                                 bad blocks of socket s inside partition i's window
//   m_part_gap[i]                 blocks Initialize deselected just below partition i
//   m_special_mark_p              the mark list; a derived class that fills it before calling
//                                 Initialize keeps its own list
#pragma once

#include "bbm/kit/sixteen_partitions.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_QualcommMPF
    : public bbm::kit::SixteenPartitionLayout<BBMgr_QualcommMPF, BBMgr_Qualcomm> {
 public:
  using SixteenPartitionLayout::SixteenPartitionLayout;
  BBM_SCHEME_MEMBERS;

  // Reads the 48 partition parameters, tells the host the blocks outside the partitions' data
  // (one BlockSelectDone per partition index, from 15 down to 0), obtains the maps, checks the
  // page size and builds the mark list.
  u32 Initialize() override;
  // Translation, counts and the notification are the partition layout's (m_block_map_p).
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_QualcommMPF() override;

  // Rebuilds the four maps; a window with too few good blocks fails its socket ("Not enough
  // blocks in partition %d on SKT %d \n"). True when the host asked to stop.
  bool MapBlocks() { return MapPartitions("Not enough blocks in partition %d on SKT %d \n"); }
};
