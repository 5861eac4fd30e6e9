// BBMgr_Skip_MPF_MitraStar ("Skip MPF with MitraStar Header"): up to 28 partitions given in
// page addresses ("SMP Partition Number", then per partition "SMP Partition %d Start", "... End"
// (pages, rounded down to blocks), "... Length" (pages, rounded up) and "... GoodBlockNum"
// (blocks)). Each window skips its socket's bad blocks; a socket whose bad blocks in a window
// [Start, End) leave fewer than its Length or its GoodBlockNum good blocks fails (every socket
// when the Length exceeds End - Start); a window whose End lies below its Start may hold no
// data (553), and each window lies at or above the End of the one before (553). The blocks outside
// the partitions and behind each partition's data are told to the host as not programmed. The pages
// are the image's.
#pragma once

#include <optional>

#include "bbm/kit/partition.h"
#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_MPF_MitraStar
    : public bbm::kit::PartitionMapLayout<BBMgr_Skip_MPF_MitraStar, BBMgr_Skip> {
 public:
  static constexpr u32 kMaxPartitions = 28;

  using PartitionMapLayout::PartitionMapLayout;
  BBM_SCHEME_MEMBERS;

  // The partitions (a debug line and a one-second wait each, one more second after them), the
  // selection (one BlockSelectDone) and the maps.
  u32 Initialize() override;
  // Rebuilds the four maps. True when the host asked to stop.
  bool MapBlocks();
  bool IsPartitionUsed(u32 i) const { return i < m_part_num && m_parts[i].used(); }
  ~BBMgr_Skip_MPF_MitraStar() override;

  u32 m_part_num = 0;
  // Partition i in blocks: start, end, length; extra(i) its GoodBlockNum.
  bbm::kit::PartitionSet m_parts{kFormat, kMaxPartitions};
  std::vector<u32> m_part_gap_blocks = std::vector<u32>(kMaxPartitions, 0);

 private:
  // Error 553 naming both parameters when the lower of partition i's Start and End lies below
  // the higher of partition i - 1's (i from 1).
  void RefuseBelowPrevious(u32 i) const;

  static const bbm::kit::PartitionFormat kFormat;
};
