// Shared by the tests of the sixteen-partition schemes (the OMAP, Harman and XOR-remapped
// variants and the schemes on the Qualcomm base): the cases every one of them must give as the
// family's rule states it, run on a scheme by its ID. Maps are computed independently by
// partcases::ExpectedMap.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "partition_cases.h"
#include "support/bbm/scheme_harness.h"

namespace sixteen {

using partcases::kNone;
using partcases::Part;

using partcases::Concat;
using partcases::Dones;

// A 1024-block device of one page per block, partition 0 = blocks 0-99 with Length 90 and
// partition 1 = blocks 100-1023 with Length 500.
inline const bbmtest::Geometry kLarge{
    .dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 1, .max_bad = 24};
inline const std::vector<Part> kTwo = {{0, 99, 90}, {100, 1023, 500}};

// The selection of the two-partition device, index 15 down to 0: nothing for the unused indexes
// after an unused one, everything behind partition 1's data for index 2, partition 0's tail
// for index 1, nothing below partition 0. The gaps are 0, 10 and 424.
template <class T>
void ExpectTwoPartitionSelection(u32 id) {
  bbmtest::SchemeHarness h(kLarge);
  partcases::SetParts(h, kTwo, 16);
  h.Create(id);
  EXPECT_EQ(h.BlockSelectLog(), Concat({Dones(13),
                                        partcases::DeselectedDown(1023, 600),
                                        {"done"},
                                        partcases::DeselectedDown(99, 90),
                                        Dones(2)}));
  std::vector<u32> data = partcases::Range(0, 89);
  for (u32 b : partcases::Range(100, 599)) data.push_back(b);
  EXPECT_EQ(partcases::Selected(h, 1024), data);
  const T& x = h.as<T>();
  EXPECT_EQ(x.m_part_gap[0], 0u);
  EXPECT_EQ(x.m_part_gap[1], 10u);
  EXPECT_EQ(x.m_part_gap[2], 424u);
  EXPECT_TRUE(x.IsPartitionUsed(1));
  EXPECT_FALSE(x.IsPartitionUsed(2));
}

// The window walk of the two-partition device and the short-window report, whose text is
// `text` filled with partition 0 and socket number 3.
inline void ExpectTwoPartitionMaps(u32 id, const char* text) {
  bbmtest::SchemeHarness h(kLarge);
  partcases::SetParts(h, kTwo, 16);
  h.Create(id);
  const bbmtest::SocketLists cases[] = {
      {},
      // Bad blocks 3 and 4: image 3 goes to 5, 89 to 91, and the deselected 98 and 99 to 100 and
      // 101, past the window (not programmed). Partition 1's first block and a block behind its
      // data on the others.
      {{{3, 4}, {100}, {700, 1023}, {99, 600}}},
  };
  for (const auto& bad : cases) h.ExpectLayout({bad, partcases::ExpectedMaps(1024, kTwo, bad)});
  ASSERT_FALSE(h.Scan(cases[1]));
  const auto map = h.Translation();
  EXPECT_EQ(map[0][3], 5u);
  EXPECT_EQ(map[0][89], 91u);
  EXPECT_EQ(map[0][98], 100u);
  EXPECT_EQ(map[0][99], 101u);
  EXPECT_EQ(map[1][100], 101u);
  EXPECT_TRUE(h.host().socket_fails().empty());

  // Eleven bad blocks in partition 0 on socket 1 are one more than its spare.
  std::vector<u32> eleven = partcases::Range(10, 20);
  EXPECT_FALSE(h.Scan({{{}, eleven, {}, {}}}));
  char want[96];
  std::snprintf(want, sizeof want, text, 0, 3);
  EXPECT_EQ(h.host().log().back(), want);
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  // The maps are built all the same; the host's stop answer ends the power-up.
  EXPECT_EQ(h.Translation(), partcases::ExpectedMaps(1024, kTwo, {{{}, eleven, {}, {}}}));
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{}, eleven, {}, {}}}));
}

// Windows with gaps between them on a 64-block device: a bad block outside every window counts
// for no partition and changes no map.
inline void ExpectBadBlocksOutsideTheWindowsChangeNothing(u32 id) {
  bbmtest::SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
  const std::vector<Part> parts = {{2, 20, 15}, {24, 40, 16}, {45, 63, 10}};
  partcases::SetParts(h, parts, 16);
  h.Create(id);
  const bbmtest::SocketLists bad = {{{1, 21, 22, 23}, {41, 42, 43, 44}, {21, 44}, {}}};
  h.ExpectLayout({bad, partcases::ExpectedMaps(64, parts, {})});
  EXPECT_TRUE(h.host().socket_fails().empty());
}

// The parameter and layout errors every variant raises at Initialize (error 553 from `file`),
// and the End on the device's end that passes Initialize and stops the maps (error 32).
inline void ExpectPartitionErrors(u32 id, const bbmtest::Geometry& geo, const std::string& file) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    const char* clear;  // a parameter taken away
    std::string text;
  };
  const std::vector<Case> cases = {
      {"missing for an unused partition",
       {{2, 20, 15}},
       "QMP Partition 16 Length",
       "Missing parameter: QMP Partition 16 Length"},
      {"end past the device", {{2, 65, 15}}, nullptr, "Partition End Address exceeds device size."},
      {"hole",
       {{kNone, 0, 0}, {21, 40, 16}},
       nullptr,
       "QMP Partition 2 Start is used, but QMP Partition 1 Start marks its partition not used"},
      {"inverted", {{20, 2, 0}}, nullptr, "QMP Partition 1 End lies below QMP Partition 1 Start"},
      {"length",
       {{2, 20, 20}},
       nullptr,
       "QMP Partition 1 Length exceeds the 19 blocks of its partition"},
      {"overlap",
       {{2, 20, 5}, {20, 40, 5}},
       nullptr,
       "QMP Partition 2 Start does not lie above QMP Partition 1 End"},
      {"descending",
       {{30, 40, 5}, {2, 20, 5}},
       nullptr,
       "QMP Partition 2 Start does not lie above QMP Partition 1 End"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bbmtest::SchemeHarness h(geo);
    partcases::SetParts(h, c.parts, 16);
    if (c.clear) h.host().clear_param(c.clear);
    bbmtest::ExpectHostError([&] { h.Create(id); }, 553, c.text, file);
  }
  bbmtest::SchemeHarness h(geo);
  partcases::SetParts(h, {{2, 20, 15}, {21, 64, 16}}, 16);
  h.Create(id);
  bbmtest::ExpectHostError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks", file);
}

// The codes of a special mark list with `entries` codes, `marks` set, the end code last.
inline std::vector<u16> Marks(u32 entries, std::initializer_list<std::pair<u32, u16>> marks) {
  std::vector<u16> v(entries, 0);
  for (auto [pos, code] : marks) v[pos] = code;
  v.back() = 15;
  return v;
}

// The scheme's list on `geo` with the three mark parameters.
inline std::vector<u16> MarkList(u32 id, const bbmtest::Geometry& geo, u32 valid, u32 offset,
                                 u32 masks, u32 entries) {
  bbmtest::SchemeHarness h(geo);
  partcases::SetParts(h, {}, 16);
  h.host().set_param("Special BB Mark Valid", valid);
  h.host().set_param("Bad Block Marker Offset", offset);
  h.host().set_param("Bad Block Mark Masks", masks);
  BadBlockMgr& x = h.Create(id);
  EXPECT_TRUE(x.HasSpecialBBmark());
  const u16* got = x.GetSpecialBBmark();
  return got ? std::vector<u16>(got, got + entries) : std::vector<u16>{};
}

}  // namespace sixteen
