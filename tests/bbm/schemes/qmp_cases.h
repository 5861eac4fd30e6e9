// Shared by the tests of the QMP partition schemes: the per-socket maps of the schemes whose
// blocks outside the partitions translate to themselves, and the table of the partition-key
// checks, computed here from the windows and the bad blocks alone.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "partition_cases.h"

namespace qmpcases {

using partcases::kNone;
using partcases::Part;

// "<prefix> <n> Start", "... End", "... Length" for entries 1 .. total: the given partitions,
// then entries not used (Start and End 0xFFFFFFFF, Length 0), as a device definition gives them.
inline void SetQmp(bbmtest::SchemeHarness& h, const std::vector<Part>& parts, u32 total = 16,
                   const std::string& prefix = "QMP Partition") {
  std::vector<Part> all = parts;
  while (all.size() < total) all.push_back({kNone, kNone, 0});
  partcases::SetParts(h, all, total, 1, prefix);
}

// One socket's map over `dev` blocks: identity, except inside the window of a used partition,
// where logical block Start + i goes to the (i + 1)-th block at or above Start not in `bad`
// (partitions below `kept` keep every block on its own number).
inline std::vector<u32> IdentityMap(u32 dev, const std::vector<Part>& parts,
                                    const std::vector<u32>& bad, u32 kept = 0) {
  std::vector<u32> map = partcases::ExpectedMap(dev, parts, bad);
  for (u32 l = 0; l < dev; ++l)
    if (map[l] == kNone) map[l] = l;
  for (u32 i = 0; i < kept && i < parts.size(); ++i)
    for (u32 l = parts[i].start; l <= parts[i].end && l < dev; ++l) map[l] = l;
  return map;
}

inline bbmtest::SocketLists IdentityMaps(u32 dev, const std::vector<Part>& parts,
                                         const bbmtest::SocketLists& bad, u32 kept = 0) {
  bbmtest::SocketLists maps;
  for (u32 s = 0; s < 4; ++s) maps[s] = IdentityMap(dev, parts, bad[s], kept);
  return maps;
}

// One case of the partition-key checks: the partitions (16 entries, the rest not used), a
// change to the host's parameters and the error text Initialize raises ("" for none).
struct KeyCase {
  const char* what;
  std::vector<Part> parts;
  std::function<void(bbmtest::SchemeHarness&)> more;
  std::string text;
};

// The checks of every entry whose End is not all ones, in their order, on a device of 64
// blocks: End past the device, End below Start, Length above the window, Start on or below the
// End of the entry before (used or not).
inline std::vector<KeyCase> AllChecksCases(const std::string& prefix = "QMP Partition") {
  return {
      {"missing",
       {{2, 20, 15}},
       [prefix](bbmtest::SchemeHarness& h) { h.host().clear_param(prefix + " 3 Length"); },
       "Missing parameter: " + prefix + " 3 Length"},
      {"end on the device end", {{2, 64, 15}}, nullptr, ""},
      {"end past the device", {{2, 65, 15}}, nullptr, "Partition End Address exceeds device size."},
      {"end past the device before the order",
       {{70, 65, 15}},
       nullptr,
       "Partition End Address exceeds device size."},
      {"end below start", {{20, 2, 0}}, nullptr, "Partition Start address exceeds end address."},
      {"length of the window", {{2, 20, 19}}, nullptr, ""},
      {"length past the window",
       {{2, 20, 20}},
       nullptr,
       "Partition length exceeds partition size."},
      {"start on the end before", {{2, 20, 5}, {20, 40, 5}}, nullptr, "Partition overlap."},
      {"start one after the end before", {{2, 20, 5}, {21, 40, 5}}, nullptr, ""},
      {"a hole", {{2, 20, 5}, {kNone, kNone, 0}, {30, 40, 5}}, nullptr, "Partition overlap."},
      {"descending", {{30, 40, 5}, {2, 20, 5}}, nullptr, "Partition overlap."},
      {"unused with an end",
       {{2, 20, 5}, {kNone, 30, 0}},
       nullptr,
       "Partition Start address exceeds end address."},
  };
}

// Sets the case's partitions, runs `more` and expects `create` to raise the case's error (or
// none).
inline void ExpectKeyCase(const KeyCase& c, u32 id, const bbmtest::Geometry& g, u32 entries = 16,
                          const std::string& prefix = "QMP Partition") {
  SCOPED_TRACE(c.what);
  bbmtest::SchemeHarness h(g);
  SetQmp(h, c.parts, entries, prefix);
  if (c.more) c.more(h);
  if (c.text.empty()) {
    h.Create(id);
  } else {
    h.ExpectError([&] { h.Create(id); }, 553, c.text);
  }
}

}  // namespace qmpcases

namespace qmpcases {

// One mark list of a QMP scheme: the geometry, the three mark keys and the codes besides the end
// code in the last entry.
struct MarkCase {
  const char* what;
  u32 main_words, spare_words;
  u8 bus;
  u32 valid, offset, masks;
  std::vector<std::pair<u32, u16>> marks;
};

// Builds scheme `id` (no partition in use) for each case and expects its list: `entries` codes,
// or one per spare byte when not given.
inline void ExpectMarkLists(u32 id, const std::vector<MarkCase>& cases,
                            std::optional<u32> entries = std::nullopt, u32 partitions = 16,
                            const std::string& prefix = "QMP Partition") {
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.what);
    bbmtest::SchemeHarness h({.dev_blocks = 16,
                              .img_blocks = 16,
                              .main_words = c.main_words,
                              .spare_words = c.spare_words,
                              .bus_width = c.bus});
    SetQmp(h, {}, partitions, prefix);
    h.host().set_param("Special BB Mark Valid", c.valid);
    h.host().set_param("Bad Block Marker Offset", c.offset);
    h.host().set_param("Bad Block Mark Masks", c.masks);
    BadBlockMgr& x = h.Create(id);
    const u32 n = entries.value_or(c.spare_words * c.bus / 8);
    std::vector<u16> want(n, 0);
    for (auto [pos, code] : c.marks) want[pos] = code;
    want.back() = 15;
    ASSERT_TRUE(x.HasSpecialBBmark());
    EXPECT_EQ(std::vector<u16>(x.GetSpecialBBmark(), x.GetSpecialBBmark() + n), want);
  }
}

// What every scheme on the QMP partition template does, checked for scheme `id` with `entries`
// partition entries under the keys `prefix`: the gap selection from the last entry down (the
// gaps in descending block order, one BlockSelectDone per entry), maps preset to 0xFFFFFFFF and
// walked window by window, the shortage report, the error 32 of an End on the device end, and
// windows that overlap or run backwards accepted, with no block programmed twice (a socket on
// which two selected blocks meet fails).
inline void ExpectTemplateBehaviour(u32 id, u32 entries, const std::string& prefix,
                                    const bbmtest::Geometry& small) {
  {
    SCOPED_TRACE("the gap selection");
    bbmtest::SchemeHarness h({.dev_blocks = 1024,
                              .img_blocks = 1024,
                              .pages_per_block = 1,
                              .main_words = small.main_words,
                              .spare_words = small.spare_words,
                              .bus_width = small.bus_width});
    SetQmp(h, {{0, 99, 40}, {100, 199, 60}}, entries, prefix);
    h.Create(id);
    std::vector<std::string> want(entries - 3, "done");
    for (const auto& v :
         {partcases::DeselectedDown(1023, 160), std::vector<std::string>{"done"},
          partcases::DeselectedDown(99, 40), std::vector<std::string>{"done", "done"}})
      want.insert(want.end(), v.begin(), v.end());
    EXPECT_EQ(h.BlockSelectLog(), want);
    std::vector<u32> sel = partcases::Range(0, 39);
    for (u32 b : partcases::Range(100, 159)) sel.push_back(b);
    EXPECT_EQ(partcases::Selected(h, 1024), sel);
  }
  const std::vector<Part> parts = {{2, 20, 15}, {21, 40, 16}, {45, 63, 10}};
  {
    SCOPED_TRACE("the layout");
    bbmtest::SchemeHarness h(small);
    SetQmp(h, parts, entries, prefix);
    h.Create(id);
    const std::vector<bbmtest::SocketLists> cases = {
        {},
        {{{2}, {21, 22}, {1, 30, 44}, {3, 5, 7, 9}}},
        {{{41, 42, 43}, {18, 19, 20}, {46, 48, 50, 52, 54, 56, 58, 60}, {}}},
    };
    for (const auto& bad : cases)
      h.ExpectLayout({bad, partcases::ExpectedMaps(small.dev_blocks, parts, bad)});
    EXPECT_TRUE(h.host().socket_fails().empty());
    // Short of good blocks: the socket fails, mapping goes on; the host's "stop" is returned.
    const bbmtest::SocketLists bad = {{{}, {}, {3, 4, 5, 6, 7}, {}}};
    h.host().clear_log();
    EXPECT_FALSE(h.Scan(bad));
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
    EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 0 on SKT 2 \n");
    EXPECT_EQ(h.Translation(), partcases::ExpectedMaps(small.dev_blocks, parts, bad));
    h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
    EXPECT_TRUE(h.Scan(bad));
  }
  {
    SCOPED_TRACE("an End on the device end");
    bbmtest::SchemeHarness h(small);
    SetQmp(h, {{2, 20, 15}, {21, small.dev_blocks, 16}}, entries, prefix);
    h.Create(id);
    h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
    SetQmp(h, {{2, 20, 15}, {21, small.dev_blocks + 1, 16}}, entries, prefix);
    h.ExpectError([&] { h.Create(id); }, 553, "Partition End Address exceeds device size.");
  }
  {
    SCOPED_TRACE("overlapping and backward windows");
    bbmtest::SchemeHarness h(small);
    // Window 2 starts inside window 1; window 3 runs backwards, holds no data and maps nothing.
    SetQmp(h, {{2, 30, 20}, {20, 40, 21}, {50, 45, 0}}, entries, prefix);
    h.Create(id);
    EXPECT_FALSE(h.Scan({{{3, 4}, {}, {25}, {}}}));
    const auto map = h.Translation();
    EXPECT_EQ(map[1][20], 20u);
    EXPECT_EQ(map[1][50], kNone);
    // Socket 0: window 1's blocks 18 and 19 are pushed onto window 2's 20 and 21: they go to
    // window 2's image blocks, window 1's pushed blocks get none, and the socket fails. Socket
    // 2: window 2's walk passes over 25, which leaves it short.
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1},
                                                   {AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
    EXPECT_TRUE(h.host().log_contains("Blocks 18 and 20 of DUT4 both go to block 20"));
    EXPECT_EQ(map[0][17], 19u);
    EXPECT_EQ(map[0][18], kNone);
    EXPECT_EQ(map[0][20], 20u);
    EXPECT_EQ(map[2][25], 26u);
    // Strict: no page twice, none into a bad block, none for a block without a place.
    const auto dev = h.Program();
    EXPECT_EQ(dev[1].at({20, 0}), h.ImagePage(20, 0));
  }
  {
    SCOPED_TRACE("a Length above its window");
    // The last window's Length exceeds its size: every socket fails short (with bad blocks in
    // it the walk would push data past the device end); no page goes past the device.
    bbmtest::SchemeHarness h(small);
    const u32 last = small.dev_blocks - 1;
    SetQmp(h, {{2, 20, 15}, {21, last, 4 * small.dev_blocks}}, entries, prefix);
    h.Create(id);
    EXPECT_FALSE(h.Scan({{{}, {30, 31}, {}, {}}}));
    std::vector<host::SocketFailRecord> all;
    for (u32 s = 0; s < 4; ++s) all.push_back({AlgorithmTypes::DEV_OP_MISC, 1u << s, 0, 1});
    EXPECT_EQ(h.host().socket_fails(), all);
    EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 1 on SKT 3 \n"));
    h.Program();
  }
}

}  // namespace qmpcases
