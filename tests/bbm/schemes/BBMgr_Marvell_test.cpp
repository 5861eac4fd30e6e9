// "Marvell File System" (ID 105): the gaps below each window and behind the last data
// deselected and committed, per-socket window maps, the short window report, the mark record and
// the parameter checks.
#include "bbm/schemes/BBMgr_Marvell.h"

#include <gtest/gtest.h>

#include "partition_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using partcases::kNone;
using partcases::Part;

constexpr u32 kMarvell = 105;
const Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .max_bad = 8};
const std::vector<Part> kParts = {{2, 20, 15}, {21, 40, 16}, {45, 60, 10}};

TEST(MarvellScheme, DeselectsTheGapsAndCommitsThem) {
  // The format's case: partitions of blocks 10-49 (Length 30) and 50-99 (Length 20) on 1024
  // blocks: 0-9, 40-49 and 70-1023 deselected.
  {
    SchemeHarness h({.dev_blocks = 1024,
                     .img_blocks = 1024,
                     .pages_per_block = 2,
                     .max_bad = 20,
                     .main_words = 16,
                     .spare_words = 4});
    partcases::SetParts(h, {{10, 49, 30}, {50, 99, 20}}, 16);
    h.Create(kMarvell);
    std::vector<std::string> want = partcases::DeselectedDown(1023, 70);
    for (const auto& t : partcases::DeselectedDown(49, 40)) want.push_back(t);
    for (const auto& t : partcases::DeselectedDown(9, 0)) want.push_back(t);
    want.push_back("done");
    EXPECT_EQ(h.BlockSelectLog(), want);
    const auto& m = h.as<BBMgr_Marvell>();
    EXPECT_EQ(m.m_part_gap[0], 10u);
    EXPECT_EQ(m.m_part_gap[1], 10u);
    EXPECT_EQ(m.m_part_gap[2], 954u);
  }
  // All sixteen used: nothing behind the last window's data is deselected.
  std::vector<Part> all;
  for (u32 i = 0; i < 16; ++i) all.push_back({4 * i, 4 * i + 3, 3});
  SchemeHarness full({.dev_blocks = 64, .img_blocks = 64});
  partcases::SetParts(full, all, 16);
  full.Create(kMarvell);
  std::vector<std::string> gaps;
  for (u32 i = 16; i-- > 1;) gaps.push_back("1:" + std::to_string(4 * i - 1) + ":0");
  gaps.push_back("done");
  EXPECT_EQ(full.BlockSelectLog(), gaps);
}

TEST(MarvellScheme, EachWindowSkipsOnlyItsOwnBadBlocks) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kParts, 16);
  h.Create(kMarvell);
  const std::vector<bbmtest::SocketLists> cases = {
      {},
      // Bad blocks 11 and 12 on socket 0 only: logical 11 -> 13, 12 -> 14 there.
      {{{11, 12}, {21, 22, 41}, {1, 44, 61}, {45, 46, 47, 48, 49, 50}}},
  };
  for (const auto& bad : cases)
    h.ExpectLayout({bad, partcases::ExpectedMaps(64, kParts, bad), bbmtest::Layout::kTranslates});
  const auto maps = h.Translation();
  EXPECT_EQ(maps[0][11], 13u);
  EXPECT_EQ(maps[1][11], 11u);
  EXPECT_EQ(maps[0][1], kNone);
  EXPECT_TRUE(h.host().socket_fails().empty());
}

TEST(MarvellScheme, AWindowShortOfGoodBlocksFailsItsSocket) {
  // A Length equal to its window and one bad block: the socket fails and the window's last
  // logical block maps to the block after its End.
  SchemeHarness h(kGeo);
  partcases::SetParts(h, {{2, 20, 15}, {21, 40, 20}}, 16);
  h.Create(kMarvell);
  EXPECT_FALSE(h.Scan({{{}, {30}, {}, {}}}));
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 1 on DUT3 \n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  EXPECT_EQ(h.Translation()[1][40], 41u);
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{}, {30}, {}, {}}}));
}

TEST(MarvellScheme, MarkRecordByBus) {
  for (const auto& [bus, code] : {std::pair<u8, u16>{8, 3}, {16, 1}}) {
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .bus_width = bus});
    partcases::SetParts(h, {}, 16);
    BadBlockMgr& x = h.Create(kMarvell);
    EXPECT_TRUE(x.HasSpecialBBmark());
    const u16* got = x.GetSpecialBBmark();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::vector<u16>(got, got + 9), (std::vector<u16>{code, 0, 0, 0, 0, code, 15, 0, 0}));
  }
}

TEST(MarvellScheme, ParameterErrors) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    std::string text;
    u8 bus = 8;
  };
  const std::vector<Case> cases = {
      {"end past the device", {{2, 65, 4}}, "Partition End Address exceeds device size."},
      {"a hole",
       {{2, 20, 4}, {kNone, 0, 0}, {30, 40, 4}},
       "QMP Partition 3 Start is used, but QMP Partition 2 Start marks its partition not used"},
      {"inverted", {{20, 2, 0}}, "QMP Partition 1 End lies below QMP Partition 1 Start"},
      {"length above the window",
       {{2, 20, 20}},
       "QMP Partition 1 Length exceeds the 19 blocks of its partition"},
      {"not ascending",
       {{30, 40, 4}, {2, 20, 4}},
       "QMP Partition 2 Start does not lie above QMP Partition 1 End"},
      {"bus width", {}, "device data width specified niether 16 nor 8!?", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .bus_width = c.bus});
    partcases::SetParts(h, c.parts, 16);
    h.ExpectError([&] { h.Create(kMarvell); }, 553, c.text);
  }
  {
    SchemeHarness h(kGeo);
    partcases::SetParts(h, kParts, 15);
    h.ExpectError([&] { h.Create(kMarvell); }, 553, "Missing parameter: QMP Partition 16 Start");
  }
  // An End of exactly m_dev_blocks passes Initialize and stops the maps.
  SchemeHarness h(kGeo);
  partcases::SetParts(h, {{2, 64, 4}}, 16);
  h.Create(kMarvell);
  h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

}  // namespace
