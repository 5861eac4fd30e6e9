// BBMgr_NC_L300_04 ("NComputing L300 0.4"): a whole-device image behind a header of "QMP Data
// Offset" bus words (whole blocks, never programmed), so image block OB + b carries device
// block b, laid into "QMP Max Partitions" partitions numbered from 0 ("QMP Partition <j>
// Start", "... End", "... Length"). Partition 0 keeps its blocks in place: a bad block in it is
// left out on that socket. Partitions 1 and up skip their bad blocks inside their windows, and
// a window with more bad blocks than spare blocks fails its socket, as does a bad block 7. The
// special bad-block mark list marks the default mark word and "BB Mark position". Pages come
// from the image unchanged.
//
// Every map is indexed by image block (device block + OB), so each programmed image block has
// its entry: partition j's entries are Start + OB .. End + OB.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_NC_L300_04 : public bbm::kit::PartitionMapLayout<BBMgr_NC_L300_04, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kMarkCodes = 64;

  using PartitionMapLayout::PartitionMapLayout;
  BBM_SCHEME_MEMBERS;

  // Reads the partition count, the data offset and the partitions, selects the partitions'
  // data (one BlockSelectDone), obtains the maps and the mark list.
  u32 Initialize() override;
  // The image page; a socket whose map leaves the block out (a bad block of partition 0) gets
  // none.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_NC_L300_04() override;

  // Rebuilds the four maps; reports short windows and a bad block 7 (partitions 1 and up),
  // failing the socket. True when the host asked to stop.
  bool MapBlocks();
  bool IsPartitionUsed(u32 j) const {
    return m_parts && j < m_parts->count() && (*m_parts)[j].used();
  }

  std::optional<bbm::kit::PartitionSet> m_parts;  // m_partCount partitions, from Initialize
  std::array<std::vector<u32>, MAX_SOCKET_NUM> m_partBadCount;
  u32 m_partCount = 0;         // "QMP Max Partitions"
  u32 m_dataOffset = 0;        // "QMP Data Offset", bus words
  u32 m_dataOffsetBlocks = 0;  // OB

 private:
  bool ReportSocket(u32 s, const char* text);
};
