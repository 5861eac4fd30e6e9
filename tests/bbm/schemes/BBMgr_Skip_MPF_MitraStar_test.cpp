// The page-addressed partition scheme: page addresses rounded to blocks, the selection of what
// lies behind each partition's data and outside the partitions (one BlockSelectDone), the walk to
// End inclusive, the shortage against Length and GoodBlockNum, and the errors.
#include "bbm/schemes/BBMgr_Skip_MPF_MitraStar.h"

#include <gtest/gtest.h>

#include "partition_cases.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::kNone;
using partcases::Part;

constexpr u32 kId = 0x157;
const bbmtest::Geometry kGeo{.dev_blocks = 1024, .img_blocks = 1024, .max_bad = 64};

// Partition n (from 1) in pages.
void SetPages(SchemeHarness& h, const std::vector<std::array<u32, 4>>& parts) {
  h.host().set_param("SMP Partition Number", static_cast<u32>(parts.size()));
  for (u32 i = 0; i < parts.size(); ++i) {
    const std::string n = "SMP Partition " + std::to_string(i + 1) + " ";
    h.host().set_param(n + "Start", parts[i][0]);
    h.host().set_param(n + "End", parts[i][1]);
    h.host().set_param(n + "Length", parts[i][2]);
    h.host().set_param(n + "GoodBlockNum", parts[i][3]);
  }
}

const std::vector<std::array<u32, 4>> kPages = {{0, 400, 201, 60}, {400, 800, 80, 30}};

TEST(SkipMpfMitraStar, PagesToBlocksSelectionAndMaps) {
  SchemeHarness h(kGeo);
  SetPages(h, kPages);
  BadBlockMgr& x = h.Create(kId);
  const auto& m = h.as<BBMgr_Skip_MPF_MitraStar>();
  EXPECT_EQ(m.m_parts[0].start, 0u);
  EXPECT_EQ(m.m_parts[0].end, 100u);
  EXPECT_EQ(m.m_parts[0].length, 51u);
  EXPECT_EQ(m.m_parts[1].length, 20u);
  EXPECT_EQ(m.m_part_gap_blocks[0], 49u);
  EXPECT_EQ(m.m_part_gap_blocks[1], 80u);
  std::vector<std::string> selects = partcases::DeselectedDown(199, 120);
  for (const auto& v : {partcases::DeselectedDown(99, 51), partcases::DeselectedDown(1023, 201)})
    selects.insert(selects.end(), v.begin(), v.end());
  // The walk outside the partitions runs upwards.
  std::reverse(selects.end() - 823, selects.end());
  selects.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), selects);
  EXPECT_FALSE(x.HasSpecialBBmark());
  EXPECT_EQ(x.NumBlocksProgGet(), 1024u);
  // The walks run to End inclusive and the second rewrites block 100; the end blocks pushed
  // past End get none.
  const std::vector<Part> blocks = {{0, 100, 51}, {100, 200, 20}};
  for (const bbmtest::SocketLists& bad :
       {bbmtest::SocketLists{}, bbmtest::SocketLists{{{10}, {100}, {99, 150}, {}}}}) {
    bbmtest::SocketLists want = partcases::ExpectedMaps(1024, blocks, bad);
    for (u32 s = 0; s < 4; ++s)
      if (want[s][200] > 200) want[s][200] = kNone;
    h.ExpectLayout({bad, want});
  }
  ASSERT_FALSE(h.Scan({{{10}, {150}, {}, {}}}));
  EXPECT_EQ(h.Translation()[0][10], 11u);
  EXPECT_EQ(h.Translation()[0][100], 100u);
  EXPECT_EQ(h.Translation()[0][200], 200u);
  EXPECT_EQ(h.Translation()[1][200], kNone);
}

TEST(SkipMpfMitraStar, TooFewGoodBlocksFailTheSocket) {
  struct Case {
    const char* what;
    std::vector<u32> bad;  // socket index 1 (shown as 3)
    bool fails;
  };
  std::vector<u32> forty, forty_one;
  for (u32 b = 1; b <= 40; ++b) forty.push_back(b);
  forty_one = forty;
  forty_one.push_back(41);
  const std::vector<Case> cases = {
      {"size - GoodBlockNum = 40 bad blocks", forty, false},
      {"41 bad blocks, under size - Length = 49", forty_one, true},
      {"End is not counted", {100}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    SetPages(h, kPages);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({{{}, c.bad, {}, {}}}));
    if (c.fails) {
      EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 0 on DUT3 \n");
      EXPECT_EQ(h.host().socket_fails(),
                (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
    } else {
      EXPECT_TRUE(h.host().socket_fails().empty());
    }
  }
}

TEST(SkipMpfMitraStar, LengthAboveTheWindowFailsEverySocket) {
  // Window blocks 0 to 10, Size 10: a Length of 10 blocks fits; 11 and 15 blocks are short on
  // every socket with no bad block at all (Size - Length would wrap, and the walk to End would
  // leave the blocks behind End unprogrammed).
  for (const auto& [pages, fails] : {std::pair{40u, false}, {44u, true}, {60u, true}}) {
    SCOPED_TRACE(pages);
    SchemeHarness h(kGeo);
    SetPages(h, {{0, 40, pages, 0}});
    h.Create(kId);
    ASSERT_FALSE(h.Scan({}));
    std::vector<host::SocketFailRecord> want;
    if (fails)
      for (u32 s = 0; s < 4; ++s) want.push_back({AlgorithmTypes::DEV_OP_MISC, 1u << s, 0, 1});
    EXPECT_EQ(h.host().socket_fails(), want);
    EXPECT_EQ(h.host().log_contains("Not enough blocks in partition 0 on DUT1 \n"), fails);
  }
}

TEST(SkipMpfMitraStar, WindowBelowItsStartWithData) {
  // Blocks 10 down to 5 with two blocks of data: the walk passes over the window and the
  // selection leaves its blocks out, so the data would never be programmed. Without data the
  // window is kept as it stands.
  SchemeHarness h(kGeo);
  SetPages(h, {{40, 20, 8, 0}});
  h.ExpectError([&] { h.Create(kId); }, 553,
                "SMP Partition 1 End lies below SMP Partition 1 Start");
  SchemeHarness empty(kGeo);
  SetPages(empty, {{40, 20, 0, 0}});
  empty.Create(kId);
  EXPECT_FALSE(empty.Scan({}));
  EXPECT_TRUE(empty.host().socket_fails().empty());
}

TEST(SkipMpfMitraStar, WindowsBelowThePreviousOneAreRefused) {
  // Partitions in blocks (4 pages each): Start, End, Length. The walk outside the partitions
  // and the tails behind the data assume each window at or above the End of the one before;
  // otherwise one partition's data is left out of the selection and the socket would pass.
  struct Case {
    const char* what;
    std::vector<std::array<u32, 3>> blocks;
    const char* text;  // null: accepted, every data block selected
  };
  const std::vector<Case> cases = {
      {"second wholly below the first",
       {{10, 20, 5}, {0, 10, 5}},
       "SMP Partition 2 Start lies below SMP Partition 1 End"},
      {"second overlapping the first's data",
       {{0, 20, 15}, {15, 30, 5}},
       "SMP Partition 2 Start lies below SMP Partition 1 End"},
      {"third below the second",
       {{0, 10, 5}, {10, 20, 5}, {5, 8, 2}},
       "SMP Partition 3 Start lies below SMP Partition 2 End"},
      {"empty downward window reaching into the first",
       {{0, 20, 20}, {30, 5, 0}},
       "SMP Partition 2 End lies below SMP Partition 1 End"},
      {"data below an empty downward window",
       {{30, 5, 0}, {10, 20, 5}},
       "SMP Partition 2 Start lies below SMP Partition 1 Start"},
      {"windows sharing their End and Start block", {{0, 10, 8}, {10, 20, 8}}, nullptr},
      {"empty window on the shared block", {{0, 10, 8}, {10, 10, 0}, {10, 20, 5}}, nullptr},
      {"empty downward window between two", {{0, 10, 8}, {15, 12, 0}, {15, 25, 8}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::array<u32, 4>> pages;
    for (const auto& b : c.blocks) pages.push_back({4 * b[0], 4 * b[1], 4 * b[2], 0});
    SchemeHarness h(kGeo);
    SetPages(h, pages);
    if (c.text) {
      h.ExpectError([&] { h.Create(kId); }, 553, c.text);
      continue;
    }
    h.Create(kId);
    for (const auto& b : c.blocks)
      for (u32 k = 0; k < b[2]; ++k) EXPECT_TRUE(h.host().BlockSelected(1, b[0] + k)) << b[0] + k;
    ASSERT_FALSE(h.Scan({{{3}, {}, {12}, {}}}));
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
}

TEST(SkipMpfMitraStar, NoPartitionsAndErrors) {
  {
    SchemeHarness h(kGeo);
    SetPages(h, {});
    h.Create(kId);
    std::vector<std::string> selects = partcases::DeselectedDown(1023, 0);
    std::reverse(selects.begin(), selects.end());
    selects.push_back("done");
    EXPECT_EQ(h.BlockSelectLog(), selects);
    ASSERT_FALSE(h.Scan({}));
    EXPECT_EQ(h.Translation()[0], std::vector<u32>(1024, kNone));
  }
  struct Case {
    std::vector<std::array<u32, 4>> parts;
    u32 number;
    std::string text;
  };
  const std::vector<Case> cases = {
      {kPages, 29, "SMP Partition Number = 29 exceeds the 28 partitions the scheme holds"},
      {{{0, 400, 201, 60}, {400, 4100, 80, 30}}, 2, "Partition End Address exceeds device size."},
  };
  for (const Case& c : cases) {
    SchemeHarness h(kGeo);
    SetPages(h, c.parts);
    h.host().set_param("SMP Partition Number", c.number);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  SchemeHarness h(kGeo);
  SetPages(h, kPages);
  h.host().clear_param("SMP Partition 2 GoodBlockNum");
  h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: SMP Partition 2 GoodBlockNum");
  // An End on the device's end passes Initialize and stops the walk.
  SchemeHarness e(kGeo);
  SetPages(e, {{0, 400, 201, 60}, {400, 4096, 80, 30}});
  e.Create(kId);
  e.ExpectError([&] { e.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

}  // namespace
