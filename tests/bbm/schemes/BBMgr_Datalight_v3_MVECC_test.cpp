// FlashFX Pro 3.0 with Marvell ECC: the Datalight 3.0 layout with the map copies and
// replacements of one downward walk, and the Monahans code of each 512 bytes of a map page.
#include "bbm/schemes/BBMgr_Datalight_v3_MVECC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flashfx_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using ffxcases::Bytes;
using ffxcases::kBad;
using ffxcases::kCopy;
using ffxcases::Map;
using ffxcases::PageOf;

constexpr u32 kMV = 142;
constexpr u32 kRepl = 0x80000000;
// 2048 blocks of one page of 2048 + 64 bytes: the reserve is 48 blocks (2000 to 2047).
const Geometry kLarge{.dev_blocks = 2048,
                      .img_blocks = 2048,
                      .pages_per_block = 1,
                      .max_bad = 40,
                      .main_words = 2048,
                      .spare_words = 64};

Bytes Expected(const Geometry& g, u32 copy, const std::vector<u32>& entries) {
  const u32 rba = g.dev_blocks * 24 / 1024;
  const u32 code = g.main_words * g.word_bytes() * g.pages_per_block;
  return ffxcases::WithMonahansEcc(
      g,
      ffxcases::MapPage(g, ffxcases::DeviceHeader(g.dev_blocks - rba, code, rba), copy, entries));
}

TEST(DatalightMvEccScheme, CopiesAndReplacementsOfOneDownwardWalk) {
  SchemeHarness h(kLarge);
  auto& x = h.Create(kMV);
  // None; a bad top block; a good top block above a bad one is given up; a bad reserved block
  // met on the way down.
  const bbmtest::SocketLists bad = {{{}, {5, 2047}, {5, 2046}, {5, 6, 7, 2043}}};
  ASSERT_FALSE(h.Scan(bad));
  auto& m = h.as<BBMgrDatalight_v3MVECC>();
  const std::vector<std::vector<u32>> entries = {
      {kCopy, kCopy},
      {kBad, kCopy, kCopy, kRepl + 5},
      {kBad, kBad, kCopy, kCopy, kRepl + 5},
      {kCopy, kCopy, kRepl + 5, kRepl + 6, kBad, kRepl + 7}};
  const u32 copy0[] = {2046, 2045, 2044, 2046};
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(m.m_bmpBlock[s], copy0[s]);
    for (u32 j = 0; j < 2; ++j) EXPECT_EQ(PageOf(m, s, j), Expected(kLarge, j, entries[s])) << j;
  }
  const auto map = h.Translation(2002);
  EXPECT_EQ(map[1][5], 2044u);
  EXPECT_EQ(map[2][5], 2043u);
  EXPECT_EQ(map[3][5], 2045u);
  EXPECT_EQ(map[3][6], 2044u);
  EXPECT_EQ(map[3][7], 2042u);
  EXPECT_EQ(map[2][2001], 2045u);
  EXPECT_FALSE(h.host().log_contains("RBA area bad blocks"));
  EXPECT_EQ(x.NumBlocksProgGet(), 2002u);
}

TEST(DatalightMvEccScheme, ProgramsTheLayout) {
  // 512 blocks: a reserve of 12 (500 to 511).
  Geometry g = kLarge;
  g.dev_blocks = g.img_blocks = 512;
  SchemeHarness h(g);
  h.Create(kMV);
  h.ExpectLayout({{{{}, {3, 510}, {7, 8, 506}, {}}},
                  {{Map(500, {}, 510), Map(500, {{3, 507}}, 508),
                    Map(500, {{7, 509}, {8, 508}}, 510), Map(500, {}, 510)}},
                  Layout::kError40});
  const auto dev = h.Program();
  EXPECT_EQ(dev[1].at({508, 0}), Expected(g, 0, {kBad, kBad, kCopy, kCopy, kRepl + 3}));
  EXPECT_EQ(dev[1].at({507, 0}), h.ImagePage(3, 0));
}

TEST(DatalightMvEccScheme, SixteenBitBusCodes) {
  Geometry g = kLarge;
  g.bus_width = 16, g.main_words = 1024, g.spare_words = 32;
  SchemeHarness h(g);
  h.Create(kMV);
  EXPECT_EQ(h.SpecialMarks(), (std::vector<u16>{3, 0, 3, 0, 0, 0, 15}));
  ASSERT_FALSE(h.Scan({{{}, {}, {9}, {}}}));
  EXPECT_EQ(PageOf(h.as<BBMgrDatalight_v3MVECC>(), 2, 1),
            Expected(g, 1, {kCopy, kCopy, kRepl + 9}));
}

TEST(DatalightMvEccScheme, ReserveRunningOutFailsTheSocket) {
  // Bad blocks 2046, 2044, .. 2002 each give up the good block above them: the copies take 2000
  // and 2001 and the reserve is used up, so block 5 has no replacement left above the user area.
  SchemeHarness h(kLarge);
  h.Create(kMV);
  std::vector<u32> bad = {5};
  for (u32 b = 2002; b <= 2046; b += 2) bad.push_back(b);
  EXPECT_FALSE(h.Scan({{bad, {}, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains("Reserved block array too small, need:24 blocks on DUT1 \n"));
  EXPECT_EQ(h.as<BBMgrDatalight_v3MVECC>().m_bmpBlock[0], 2000u);
}

TEST(DatalightMvEccScheme, CopiesPushedBelowTheReserveFailTheSocket) {
  // Bad blocks at the top move the copies down: socket 0's 23 end on 2000 and 2001, the
  // reserve's lowest blocks; socket 1's 24 (2000 to 2046) and socket 2's (2001 to 2047) would
  // put copy 0 on user block 1998 or 1999, which its image block is programmed into.
  SchemeHarness h(kLarge);
  h.Create(kMV);
  bbmtest::SocketLists bad;
  for (u32 b = 2002; b <= 2046; b += 2) bad[0].push_back(b);
  for (u32 b = 2000; b <= 2046; b += 2) bad[1].push_back(b);
  for (u32 b = 2001; b <= 2047; b += 2) bad[2].push_back(b);
  EXPECT_FALSE(h.Scan(bad));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains("Reserved block array too small, need:24 blocks on DUT2 \n"));
  EXPECT_TRUE(h.host().log_contains("Reserved block array too small, need:24 blocks on DUT3 \n"));
  EXPECT_EQ(h.as<BBMgrDatalight_v3MVECC>().m_bmpBlock[0], 2000u);
}

TEST(DatalightMvEccScheme, HostChecksAfterTheMap) {
  SchemeHarness h(kLarge);
  h.Create(kMV);
  std::vector<u32> bad;
  for (u32 b = 1; b <= 47; ++b) bad.push_back(b);
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{}, {}, {}, bad}}));
  EXPECT_TRUE(h.host().log_contains("Reserved block array too small, need:47 blocks on DUT4 \n"));
  // The failed socket still got its map pages.
  EXPECT_EQ(load_le32(&PageOf(h.as<BBMgrDatalight_v3MVECC>(), 3, 0)[32 + 8]), kRepl + 1);
}

TEST(DatalightMvEccScheme, PagesWithoutRoomForTheCodes) {
  SchemeHarness h({.dev_blocks = 512, .img_blocks = 512});  // 512 + 16 bytes
  h.ExpectError(
      [&] { h.Create(kMV); }, 553,
      "Spare area layout: map page ECC does not fit a page of 512 main and 16 spare bytes");
  SchemeHarness s({.dev_blocks = 512, .img_blocks = 11, .main_words = 2048, .spare_words = 64});
  s.ExpectError([&] { s.Create(kMV); }, 553, "Image blks fewer than RBA blks");
}

}  // namespace
