// The V21 partition scheme: partitions in pages converted to blocks, the spare tails and the
// blocks outside the partitions deselected, the paired walk through the special range, the
// short-window report (also when pairs push the data past the window) and the refusals.
#include "bbm/schemes/BBMgr_Skip_Partition_V21.h"

#include <gtest/gtest.h>

#include <set>

#include "partition_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using partcases::kNone;
using partcases::Part;

constexpr u32 kV21 = 215;

// Partitions in pages, `count` of them as "SMP Partition Number".
void SetV21(SchemeHarness& h, const std::vector<Part>& pages) {
  h.host().set_param("SMP Partition Number", static_cast<u32>(pages.size()));
  partcases::SetParts(h, pages, static_cast<u32>(pages.size()), 1, "SMP Partition");
}

// One socket's map by the rule, for partitions in blocks: block by block, except that a
// partition holding the whole range [rs, re] takes pairs of good blocks inside it.
std::vector<u32> V21Map(u32 dev, const std::vector<Part>& parts, const std::vector<u32>& bad,
                        u32 rs, u32 re) {
  const std::set<u32> is_bad(bad.begin(), bad.end());
  std::vector<u32> map(dev, kNone);
  for (const Part& p : parts) {
    const bool paired = p.start <= rs && re <= p.end;
    u32 m = p.start;
    for (u32 k = p.start; k <= p.end;) {
      if (paired && rs <= k && k <= re) {
        while (is_bad.count(m) || is_bad.count(m + 1)) m += 2;
        map[k] = m;
        map[k + 1] = m + 1;
        k += 2;
        m += 2;
      } else {
        while (is_bad.count(m)) ++m;
        map[k++] = m++;
      }
    }
  }
  return map;
}

TEST(SkipPartitionV21Scheme, PagesBecomeBlocksAndTheSpareTailsAreDeselected) {
  SchemeHarness h({.dev_blocks = 320, .img_blocks = 320, .pages_per_block = 64});
  // Pages 0-8191 with 8000 pages of data: blocks 0-127, 125 blocks; 8001 pages round up to
  // 126 blocks.
  SetV21(h, {{0, 8191, 8000}, {8192, 16383, 8001}});
  auto& x = static_cast<BBMgr_SkipMPF_V21&>(h.Create(kV21));
  EXPECT_EQ(x.m_parts[0].end, 127u);
  EXPECT_EQ(x.m_parts[0].length, 125u);
  EXPECT_EQ(x.m_parts[1].start, 128u);
  EXPECT_EQ(x.m_parts[1].end, 255u);
  EXPECT_EQ(x.m_parts[1].length, 126u);
  EXPECT_EQ(x.m_partSpare[0], 3u);
  EXPECT_EQ(x.m_partSpare[1], 2u);
  // The tails from the last partition down, then the ascending pass outside the windows.
  std::vector<std::string> want = partcases::DeselectedDown(255, 254);
  for (const auto& line : partcases::DeselectedDown(127, 125)) want.push_back(line);
  for (u32 b = 256; b < 320; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  want.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), want);
  std::vector<u32> data = partcases::Range(0, 124);
  for (u32 b : partcases::Range(128, 253)) data.push_back(b);
  EXPECT_EQ(partcases::Selected(h, 320), data);
}

TEST(SkipPartitionV21Scheme, PairsInsideTheSpecialRange) {
  const Geometry geo{.dev_blocks = 4096, .img_blocks = 4096, .pages_per_block = 1, .max_bad = 40};
  const std::vector<Part> parts = {{0, 4095, 4060}};
  SchemeHarness h(geo);
  SetV21(h, parts);
  h.Create(kV21);
  const std::vector<std::vector<u32>> cases = {
      {}, {600}, {599, 600}, {100, 600, 1000, 1001, 3700, 3709}, {508, 509}, {3708}};
  for (const auto& bad : cases) {
    SCOPED_TRACE(::testing::PrintToString(bad));
    const bbmtest::SocketLists lists = {bad, {}, {}, {}};
    bbmtest::SocketLists maps;
    for (u32 s = 0; s < 4; ++s) maps[s] = V21Map(4096, parts, lists[s], 509, 3708);
    h.ExpectLayout({lists, maps});
  }
  ASSERT_FALSE(h.Scan({{{600}, {599, 600}, {}, {}}}));
  const auto map = h.Translation();
  EXPECT_EQ(map[0][598], 598u);
  EXPECT_EQ(map[0][599], 601u);
  EXPECT_EQ(map[0][600], 602u);
  EXPECT_EQ(map[0][3708], 3710u);
  EXPECT_EQ(map[1][599], 601u);
  EXPECT_EQ(map[1][600], 602u);
  EXPECT_EQ(map[0][3709], 3711u);  // after the range, block by block again
}

TEST(SkipPartitionV21Scheme, APartitionWithoutTheWholeRangeIsMappedBlockByBlock) {
  const Geometry geo{.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 1, .max_bad = 16};
  SchemeHarness h(geo);
  h.host().set_param("SWP: Special Range Start Block", 100);
  h.host().set_param("SWP: Special Range End Block", 199);
  // Partition 1 holds the range; partition 2 holds only part of another one.
  const std::vector<Part> parts = {{0, 299, 290}, {300, 1023, 700}};
  SetV21(h, parts);
  h.Create(kV21);
  const bbmtest::SocketLists bad = {{{150}, {350, 351}, {99, 100}, {199, 200}}};
  bbmtest::SocketLists maps;
  for (u32 s = 0; s < 4; ++s) maps[s] = V21Map(1024, parts, bad[s], 100, 199);
  h.ExpectLayout({bad, maps});
  EXPECT_TRUE(h.host().socket_fails().empty());
}

TEST(SkipPartitionV21Scheme, ShortWindowsAndDataPushedPastTheWindowFailTheSocket) {
  const Geometry geo{.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 1, .max_bad = 8};
  SchemeHarness h(geo);
  h.host().set_param("SWP: Special Range Start Block", 10);
  h.host().set_param("SWP: Special Range End Block", 19);
  // Partition 1: blocks 0-29 with 2 to spare; partition 2: 30-63 with 4.
  SetV21(h, {{0, 29, 28}, {30, 63, 30}});
  h.Create(kV21);
  // Socket 0: one bad block in a pair costs the pair, two bad in separate pairs cost four
  // blocks: the data's last block lands past block 29. Socket 2: five bad blocks in partition 2.
  EXPECT_FALSE(h.Scan({{{11, 15}, {12, 13}, {31, 33, 35, 37, 39}, {}}}));
  EXPECT_EQ(h.host().log()[h.host().log().size() - 2],
            "Not enough blocks in partition 0 on DUT4 \n");
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 1 on DUT2 \n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  // Socket 1's bad blocks share a pair: its data ends on block 29.
  EXPECT_EQ(h.Translation()[1][27], 29u);
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{11, 15}, {}, {}, {}}}));
}

TEST(SkipPartitionV21Scheme, MarkList) {
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16});
  SetV21(h, {{0, 63, 40}});
  h.host().set_param("Special BB Mark Valid", 1);
  h.host().set_param("Bad Block Marker Offset", 10);
  h.Create(kV21);
  std::vector<u16> want(64, 0);
  want[0] = want[5] = want[10] = 3;
  want[63] = 15;
  const u16* got = h.scheme().GetSpecialBBmark();
  EXPECT_EQ(std::vector<u16>(got, got + 64), want);
}

TEST(SkipPartitionV21Scheme, ConfigurationErrors) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, u32>> params;
    std::vector<Part> parts;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"odd range",
       {{"SWP: Special Range Start Block", 100}, {"SWP: Special Range End Block", 200}},
       {{0, 63, 40}},
       "The special Range must have even number of blocks!"},
      {"no partitions", {}, {}, "SMP Partition Number = 0: at least one partition is needed"},
      {"too many",
       {{"SMP Partition Number", 29}},
       {{0, 63, 40}},
       "SMP Partition Number = 29 exceeds the 28 partitions supported"},
      {"length above its partition",
       {},
       {{0, 15, 17}},
       "SMP Partition 1 Length exceeds the 16 blocks of its partition"},
      {"descending",
       {},
       {{32, 63, 4}, {0, 31, 4}},
       "SMP Partition 2 Start does not lie above SMP Partition 1 End"},
      {"end past the device", {}, {{0, 65, 4}}, "Partition End Address exceeds device size."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 4});
    std::vector<Part> pages;
    for (const Part& p : c.parts) pages.push_back({p.start * 4, p.end * 4 + 3, p.length * 4});
    SetV21(h, pages);
    for (auto [n, v] : c.params) h.host().set_param(n, v);
    h.ExpectError([&] { h.Create(kV21); }, 553, c.text);
  }
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 4});
  SetV21(h, {{0, 63, 16}});
  h.host().clear_param("SMP Partition 1 End");
  h.ExpectError([&] { h.Create(kV21); }, 553, "Missing parameter: SMP Partition 1 End");
}

}  // namespace
