// The event-log lines the QMP partition schemes post once the maps are built: each active
// socket's partition table, and where each socket's bad blocks went.
//
//   bbm::kit::LogPartitionTable(m_api_p, m_parts, UsedEntries(m_parts), m_block_map_p);
//   bbm::kit::LogMappedBlocks(*this, m_block_map_p, bbm::kit::SameBlock::kNumber);
#pragma once

#include "bbm/kit/partition.h"

namespace bbm::kit {

// For socket index 3 down to 0 whose bit LM_Phapi's active mask holds: entries 0 .. entries - 1,
// the header "Skt P StartB EndB Size BB" before entry 0 and, for a used entry, the row
// "%3X %1X %4d %4d %4d %4d" (socket shown as 4 - s, entry, Start, End, Length, the socket's bad
// blocks in the window).
void LogPartitionTable(FlashProgAPI* api, const PartitionSet& set, u32 entries,
                       const PartitionMaps& maps);

// How a bad block that its map entry leaves on its own number is shown.
enum class SameBlock : u8 {
  kNumber,   // "SKT:%d, Blocks mapped %d --> %d" like any other
  kNotUsed,  // "SKT:%d, Blocks mapped %d --> Not used"
  kOmit,     // not at all
};

// For socket index 3 down to 0, active or not, one line per listed bad block b: "SKT:%d, Blocks
// mapped %d --> %d" with the socket shown as 4 - s, b and the socket's map entry for b (-1 past
// the map), or as `same` says when the entry is b.
void LogMappedBlocks(const BadBlockMgr& m, const PartitionMaps& maps, SameBlock same);

}  // namespace bbm::kit
