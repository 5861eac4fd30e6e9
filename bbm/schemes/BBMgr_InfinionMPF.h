// BBMgr_InfinionMPF ("Infinion Multiple Partitions style", 136): a whole-device image laid into
// up to 16 partitions ("IMP Partition <n> Start", "... End", "... Length", in blocks), each a
// window of device blocks whose first Length image blocks go into the window's good blocks in
// ascending order, so the bad blocks of one partition never shift another. Only the partitions'
// data is programmed: the gaps below each partition's window and the device behind the last
// data are told to the host as not programmed. Devices with main areas above 512 words are
// scanned through a fixed special mark record.
#pragma once

#include <vector>

#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_InfinionMPF : public bbm::kit::PartitionMapLayout<BBMgr_InfinionMPF, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;

  using PartitionMapLayout::PartitionMapLayout;
  BBM_SCHEME_MEMBERS;

  // Reads the 48 partition parameters, deselects the gaps (one BlockSelectDone per partition
  // index, from 15 down to 0), obtains the maps and the 55-word mark record.
  u32 Initialize() override;
  bool HasSpecialBBmark() override { return m_page_size > 512; }
  ~BBMgr_InfinionMPF() override;

  // Rebuilds the four maps; a Length above its window or a window with too few good blocks
  // fails its socket ("Not enough blocks in partition %d on DUT%d \n"). True when the host asked
  // to stop.
  bool MapBlocks();
  bool IsPartitionUsed(u32 i) const { return i < kPartitions && m_parts[i].used(); }

  bbm::kit::PartitionSet m_parts{kFormat, kPartitions};
  std::vector<u32> m_part_gap = std::vector<u32>(kPartitions, 0);  // blocks deselected below i

 private:
  static constexpr bbm::kit::PartitionFormat kFormat{
      {"IMP Partition %d Start"}, {"IMP Partition %d End"}, {"IMP Partition %d Length"}};
};
