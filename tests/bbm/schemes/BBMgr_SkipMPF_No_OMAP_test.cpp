// "Skip with Partition style" (ID 149): windows in pages with their own bad-block skipping, the
// tails of partitions 2 and up deselected, partition 1's tail kept off partition 2's blocks, the
// short window report and the parameter checks.
#include "bbm/schemes/BBMgr_SkipMPF_No_OMAP.h"

#include <gtest/gtest.h>

#include "smp_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using partcases::kNone;
using smpcases::InBlocks;
using smpcases::Pages;

constexpr u32 kNoOmap = 149;
constexpr u32 kPpb = 4;
const Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .pages_per_block = kPpb, .max_bad = 8};
// Blocks 0-9 with 6 blocks of data, 10-20 with 7, 30-45 with 10.
const std::vector<Pages> kParts = {InBlocks(0, 9, 6, kPpb), InBlocks(10, 20, 7, kPpb),
                                   InBlocks(30, 45, 10, kPpb)};

// The reference maps, but partition 1's entries pushed past its End get no block.
bbmtest::SocketLists Maps(const bbmtest::SocketLists& bad) {
  bbmtest::SocketLists maps = partcases::ExpectedMaps(64, smpcases::Blocks(kParts, kPpb), bad);
  for (auto& m : maps)
    for (u32 l = 0; l <= 9; ++l)
      if (m[l] > 9) m[l] = kNone;
  return maps;
}

TEST(SkipMpfNoOmapScheme, OnlyTheTailsOfPartitionsTwoAndUpAreDeselected) {
  // The format's case: 64 pages per block, partition 1 in pages 0-1023 (blocks 0-15) with 640
  // pages (10 blocks; 641 pages make 11), partition 2 in blocks 16-31 with 10 blocks.
  for (u32 length : {640u, 641u}) {
    SchemeHarness h({.dev_blocks = 64,
                     .img_blocks = 64,
                     .pages_per_block = 64,
                     .max_bad = 8,
                     .main_words = 16,
                     .spare_words = 4});
    smpcases::SetSmp(h, {{0, 1023, length}, InBlocks(16, 31, 10, 64)});
    h.Create(kNoOmap);
    std::vector<std::string> want = partcases::DeselectedDown(31, 26);
    want.push_back("done");
    EXPECT_EQ(h.BlockSelectLog(), want);
    EXPECT_EQ(h.as<BBMgr_SkipMPF_No_OMAP>().m_parts[0].length, length == 640 ? 10u : 11u);
  }
  SchemeHarness one(kGeo);
  smpcases::SetSmp(one, {kParts[0]});
  one.Create(kNoOmap);
  EXPECT_EQ(one.BlockSelectLog(), std::vector<std::string>{"done"});
}

TEST(SkipMpfNoOmapScheme, EachWindowSkipsOnlyItsOwnBadBlocks) {
  SchemeHarness h(kGeo);
  smpcases::SetSmp(h, kParts);
  h.Create(kNoOmap);
  const std::vector<bbmtest::SocketLists> cases = {
      {},
      // Socket 0: 11 and 12 bad in partition 2 (10 -> 10, 11 -> 13, 12 -> 14); socket 1: a bad
      // block below partition 3 shifts nothing; sockets 2 and 3: partition 1's bad blocks push
      // its last tail blocks past its End, where they get no block instead of partition 2's.
      {{{11, 12}, {25, 29}, {3}, {1, 2, 5, 30}}},
  };
  for (const auto& bad : cases) h.ExpectLayout({bad, Maps(bad)});
  const auto maps = h.Translation();
  EXPECT_EQ(maps[0][11], 13u);
  EXPECT_EQ(maps[1][11], 11u);
  EXPECT_EQ(maps[2][9], kNone);
  EXPECT_EQ(maps[3][6], 9u);
  EXPECT_TRUE(h.host().socket_fails().empty());
}

TEST(SkipMpfNoOmapScheme, ShortWindowsAndLengthsAboveTheirWindowFailSockets) {
  {
    SchemeHarness h(kGeo);
    smpcases::SetSmp(h, kParts);
    h.Create(kNoOmap);
    // Partition 2 (index 1) spares 4 blocks: a fifth fails socket 3 (DUT1).
    EXPECT_FALSE(h.Scan({{{}, {}, {}, {10, 11, 12, 13, 20}}}));
    EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 1 on DUT1 \n");
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x8, 0, 1}}));
    h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
    EXPECT_TRUE(h.Scan({{{}, {}, {}, {10, 11, 12, 13, 20}}}));
  }

  SchemeHarness over(kGeo);
  smpcases::SetSmp(over, {InBlocks(0, 9, 11, kPpb)});
  over.Create(kNoOmap);
  EXPECT_FALSE(over.Scan({}));
  EXPECT_EQ(over.host().socket_fails().size(), 4u);
}

TEST(SkipMpfNoOmapScheme, ParameterErrors) {
  struct Case {
    const char* what;
    std::vector<Pages> parts;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"end past the device", {{0, 65 * kPpb, 4}}, "Partition End Address exceeds device size."},
      {"inverted", {{80, 70, 4}}, "SMP Partition 1 End lies below SMP Partition 1 Start"},
      {"overlapping",
       {InBlocks(10, 20, 1, kPpb), InBlocks(0, 10, 1, kPpb)},
       "SMP Partition 2 Start to SMP Partition 2 End overlaps SMP Partition 1 Start to SMP "
       "Partition 1 End"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    smpcases::SetSmp(h, c.parts);
    h.ExpectError([&] { h.Create(kNoOmap); }, 553, c.text);
  }
  {
    SchemeHarness h(kGeo);
    h.host().set_param("SMP Partition Number", 17);
    h.ExpectError([&] { h.Create(kNoOmap); }, 553,
                  "SMP Partition Number = 17 exceeds the 16 partitions supported");
  }
  // The last block of the device ends a window; one block further passes the parameter check
  // and stops the maps.
  {
    SchemeHarness last(kGeo);
    smpcases::SetSmp(last, {InBlocks(40, 63, 4, kPpb)});
    last.Create(kNoOmap);
    EXPECT_FALSE(last.Scan({}));
  }
  SchemeHarness h(kGeo);
  smpcases::SetSmp(h, {{40 * kPpb, 64 * kPpb, 4}});
  h.Create(kNoOmap);
  h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

}  // namespace
