// The multi bad-block partition layout: a whole-device image in up to 16 partitions ("ALG_MBBS:
// Partition <n> Start", "... Length", "... Size", n = 0 .. 15, each optional: a partition with
// any of the three missing is not defined), each handled by one of three rules chosen by its
// index:
//
//   partitions 0 .. last[0]            rule 0: every good block keeps its place, bad ones are
//                                      left out;
//   partitions last[0] + 1 .. last[1]  rule 1: blocks used in pairs (Start, Start + 1), ...; a
//                                      pair is used only when both blocks are good;
//   the partitions after last[1]       rule 2: the data skips the window's bad blocks.
//
// last[j] is "ALG_MBBS: BBS <j> partition" (j by default). The image blocks outside the
// partitions' data are taken out of the host's block list 1 (the gap selection from index 15
// down, one BlockSelectDone per index).
//
//   bbm::kit::MbbsLayout m_layout;
//   bbm::kit::ReadMbbsLayout(*this, m_layout, kSchemeFile);   // Initialize
//   m_layout.gaps = m_layout.parts.DeselectGaps(m_api_p, m_dev_blocks);
//   stop |= bbm::kit::MapMbbsSocket(*this, m_layout, s, map, flags, hook, kSchemeFile);
//
// Layouts the rules cannot serve are refused at ReadMbbsLayout with error 553: partition 0 or
// 1 not defined (the ranges and the blocks before the first partition have no rule then), a
// rule range value above 15, an odd-sized rule-1 partition (its last pair would pass its End),
// a rule-1 partition whose data reach the device's last block as the first block of a pair
// (its partner would lie past the device).
#pragma once

#include <vector>

#include "bbm/kit/partition.h"

namespace bbm::kit {

struct MbbsLayout {
  static constexpr u32 kPartitions = 16;

  MbbsLayout();

  // Window i: Start, End = Start + Size - 1 and Length; all ones when not defined.
  PartitionSet parts;
  std::vector<u32> size = std::vector<u32>(kPartitions, 0xFFFFFFFFu);
  u32 last[2] = {0, 1};
  std::vector<u32> gaps = std::vector<u32>(kPartitions, 0);
  NumberedNames sizeNames;
  NumberedNames lastNames;
};

// Reads the partitions and the `ranges` range values (2: rules 0, 1 and 2; 1: rules 0 and 2,
// last[1] = last[0], and only partition 0 is needed); a BlockSelectDone follows the range
// values. Errors 553: "Partition size too small for data." (Length above Size), "Partition
// overlap." (from partition 2 on, when the previous partition's Start + Size passes its Start),
// and the refusals above, each naming the parameter.
void ReadMbbsLayout(BadBlockMgr& m, MbbsLayout& layout, const char* file, u32 ranges = 2);

// Rule 0 for the defined partitions first .. last of `layout` in socket s: a good block maps to
// itself. A partition without a good block (or with End below Start) is reported to `hook` and
// ends the rule for this socket. `bad` holds one flag per device block. True when the hook
// asked to stop.
bool MapKeptBlocks(const BadBlockMgr& m, const MbbsLayout& layout, u32 s, u32 first, u32 last,
                   u32* map, const u8* bad, const ShortageHook& hook);
// Rule 0 by groups of `group` blocks: the partitions first .. last walked from Start a group at
// a time while the group's first block is at most End; each good block maps to itself. A group
// without a good block, a group size of 0, End below Start or a partition that is not defined
// is reported to `hook` and ends the rule for this socket. Blocks at or past the device hold no
// good block.
bool MapKeptGroups(const BadBlockMgr& m, const MbbsLayout& layout, u32 s, u32 first, u32 last,
                   u32 group, u32* map, const u8* bad, const ShortageHook& hook);
// Rule 1: as rule 0, by pairs; a pair maps to itself when both blocks are good, and a partition
// needs one good pair.
bool MapGoodPairs(const BadBlockMgr& m, const MbbsLayout& layout, u32 s, u32 first, u32 last,
                  u32* map, const u8* bad, const ShortageHook& hook);
// Rule 2 for the defined partitions from `first` to 15: more listed bad blocks in the window
// than Size - Length are reported to `hook` (the walk goes on); End at or past the device is
// error 32 "assert failed: endPart<m_dev_blocks", a negative Start "assert failed:
// logBlock>=0"; then the window walk (MapWindow).
bool MapSkipped(const BadBlockMgr& m, const MbbsLayout& layout, u32 s, u32 first, u32* map,
                const ShortageHook& hook, const char* file);

// Socket s's map by the three rules: the map all 0xFFFFFFFF and `bad` set from the socket's
// list, then rule 0, 1 and 2 over their ranges. True when a hook asked to stop.
bool MapMbbsSocket(const BadBlockMgr& m, const MbbsLayout& layout, u32 s, u32* map, u8* bad,
                   const ShortageHook& hook, const char* file);

}  // namespace bbm::kit
