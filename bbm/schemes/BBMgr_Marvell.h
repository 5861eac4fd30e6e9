// BBMgr_Marvell ("Marvell File System", 105): a whole-device image laid into up to 16 partitions
// given in blocks ("QMP Partition <n> Start", "... End", "... Length"); each partition is a
// window of device blocks whose data skips the window's own bad blocks, so the bad blocks of one
// partition never shift another. Only the partitions' data is programmed: the blocks before the
// first partition, between each partition's data and the next partition, and behind the last
// partition's data are told to the host as not programmed. The device's bad-block mark is read
// through a special mark record.
#pragma once

#include <vector>

#include "bbm/kit/partition_formats.h"
#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Marvell : public bbm::kit::PartitionMapLayout<BBMgr_Marvell, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;

  using PartitionMapLayout::PartitionMapLayout;
  BBM_SCHEME_MEMBERS;

  // Reads the 48 partition parameters, deselects the gaps below each partition's window and
  // behind the last data (committed with one BlockSelectDone), obtains the maps and the mark
  // record.
  u32 Initialize() override;
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_Marvell() override;

  // Rebuilds the four maps; a window with too few good blocks fails its socket ("Not enough
  // blocks in partition %d on DUT%d \n"). True when the host asked to stop.
  bool MapBlocks();

  bbm::kit::PartitionSet m_parts{bbm::kit::kQmpPartitions, kPartitions};
  std::vector<u32> m_part_gap = std::vector<u32>(kPartitions, 0);  // blocks deselected below i

 private:
  void DeselectGaps();
};
