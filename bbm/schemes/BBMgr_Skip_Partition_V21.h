// BBMgr_SkipMPF_V21 ("Skip with Partition V21 style"): up to 28 partitions given in pages ("SMP
// Partition <n> Start", "... End", "... Length", n = 1 .. "SMP Partition Number"), converted to
// blocks; image block L is meant for device block L, and each socket maps a partition's image
// blocks to the next good blocks of its own window. Inside a special range of blocks ("SWP:
// Special Range Start Block" .. "SWP: Special Range End Block", default 509 .. 3708), a
// partition that holds the whole range is mapped in pairs: a pair of image blocks goes to a
// pair of consecutive good blocks, and a pair with a bad block is passed over whole. The
// partitions' spare tails and the blocks outside the partitions are deselected. The special
// bad-block mark list has 64 codes. Pages come from the image unchanged.
#pragma once

#include <array>
#include <vector>

#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_SkipMPF_V21 : public bbm::kit::PartitionMapLayout<BBMgr_SkipMPF_V21, BBMgr_Skip> {
 public:
  static constexpr u32 kPartitions = 28;
  static constexpr u32 kMarkCodes = 64;

  using PartitionMapLayout::PartitionMapLayout;
  BBM_SCHEME_MEMBERS;

  // Reads the special range and the partitions, deselects each partition's spare tail and the
  // blocks outside the partitions (one BlockSelectDone), obtains the maps and the mark list.
  u32 Initialize() override;
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_SkipMPF_V21() override;

  // Rebuilds the four maps; a partition whose bad blocks outnumber its spare blocks, or whose
  // data the paired walk pushes past its End, fails its socket ("Not enough blocks in partition
  // %d on DUT%d \n"). True when the host asked to stop.
  bool MapBlocks();
  bool IsPartitionUsed(u32 j) const { return j < m_partCount && m_parts[j].used(); }

  bbm::kit::PartitionSet m_parts{kFormat, kPartitions};
  u32 m_partCount = 0;  // "SMP Partition Number"
  std::vector<u32> m_partSpare = std::vector<u32>(kPartitions, 0);
  std::array<std::vector<u32>, MAX_SOCKET_NUM> m_partBadCount;
  u32 m_rangeStart = 509;
  u32 m_rangeEnd = 3708;

 private:
  static constexpr bbm::kit::PartitionFormat kFormat{
      {"SMP Partition %d Start", bbm::kit::Round::kDown},
      {"SMP Partition %d End", bbm::kit::Round::kDown},
      {"SMP Partition %d Length", bbm::kit::Round::kUp}};
  // Walks partition j's window for socket s into its map; returns the last physical block the
  // data (the first Length image blocks) took, or none for a partition without data.
  u64 WalkPartition(u32 s, u32 j);
};
