// "Skip with Required Good Blocks": the plain skip layout on large-page devices with a range of
// blocks that must be free of bad blocks.
#include "bbm/schemes/BBMgr_Skip_RGB.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ose/ose.h"
#include "skip_cases.h"

namespace {

using bbmtest::SchemeHarness;
using host::SocketFailRecord;

constexpr u32 kId = 94;
constexpr const char* kStart = "Required good block area: Start block";
constexpr const char* kCount = "Required good block area: Number of blocks";
const bbmtest::Geometry kLarge{.dev_blocks = 40,
                               .img_blocks = 40,
                               .pages_per_block = 2,
                               .max_bad = 5,
                               .main_words = 2048,
                               .spare_words = 64};

BadBlockMgr& Create(SchemeHarness& h, u32 start, u32 count) {
  h.host().set_param(kStart, start);
  h.host().set_param(kCount, count);
  return h.Create(kId);
}

TEST(SkipRgbScheme, LayoutPerSocket) {
  SchemeHarness h(kLarge);
  ose::console_clear();
  Create(h, 10, 5);
  EXPECT_NE(
      ose::console_text().find("RequiredGood Block start=#10, Number of Required good block=#5\n"),
      std::string::npos);
  skipcases::ExpectSkipLayout(h, 15);
}

TEST(SkipRgbScheme, BlockCounts) {
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 1024, .max_bad = 20});
}

TEST(SkipRgbScheme, BadBlockInTheRangeFailsItsSocketUnlisted) {
  SchemeHarness h(kLarge);
  auto& x = Create(h, 10, 5);
  x.NewDevicesNotify();
  ose::console_clear();
  for (u32 b : {3u, 9u, 10u, 14u, 15u}) EXPECT_EQ(x.ReportBadBlock(b == 14 ? 0x3 : 0x1, b), 0);
  EXPECT_EQ(ose::console_text(),
            "BBMgr_Skip_RGB::ReportBadBlock() ERROR:  badblk#10 found within the block#10~#14 is "
            "not allowed\n"
            "BBMgr_Skip_RGB::ReportBadBlock() ERROR:  badblk#14 found within the block#10~#14 is "
            "not allowed\n"
            "BBMgr_Skip_RGB::ReportBadBlock() ERROR:  badblk#14 found within the block#10~#14 is "
            "not allowed\n");
  // A block inside the range reported for two sockets fails both.
  EXPECT_EQ(h.host().socket_fails(), (std::vector<SocketFailRecord>{
                                         {AlgorithmTypes::DEV_OP_MISC, 0x1, 10 * 4096 + 2048, 0},
                                         {AlgorithmTypes::DEV_OP_MISC, 0x1, 14 * 4096 + 2048, 0},
                                         {AlgorithmTypes::DEV_OP_MISC, 0x2, 14 * 4096 + 2048, 0}}));
  EXPECT_EQ(x.m_bb_count[0], 3u);  // 3, 9 and 15
  EXPECT_EQ(x.m_bb_found[0], 3u);
  EXPECT_EQ(x.m_bb_count[1], 0u);
  EXPECT_FALSE(x.BadBlocksReadNotify());  // the base finds nothing in the range
  u32 phys[4] = {};
  x.BlockNumTranslate(10, phys);
  EXPECT_EQ(phys[0], 12u);  // 3 and 9 below it
  EXPECT_EQ(phys[1], 10u);
  h.host().socket_fail_answer = false;
  EXPECT_EQ(x.ReportBadBlock(0x4, 12), 1);
}

TEST(SkipRgbScheme, AnEmptyRangeFailsNothing) {
  SchemeHarness h(kLarge);
  auto& x = Create(h, 10, 0);
  EXPECT_FALSE(h.Scan({{{10}, {11}, {9, 10}, {}}}));
  EXPECT_TRUE(h.host().socket_fails().empty());
  EXPECT_EQ(x.m_bb_count[2], 2u);
}

TEST(SkipRgbScheme, ParametersMarkListAndGeometry) {
  {
    SchemeHarness h(kLarge);
    h.host().set_param(kCount, 5);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "Missed Special Feature 'Required good block area: Start block'");
    h.host().clear_param(kCount);
    h.host().set_param(kStart, 5);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "Missed Special Feature 'Required good block area: Number of blocks'");
  }
  struct Case {
    u8 bus;
    u32 word;
    u16 code;
  };
  for (const Case c : {Case{8, 5, 3}, Case{16, 0, 1}}) {
    SchemeHarness h({.main_words = 2048u / (c.bus / 8u), .spare_words = 64, .bus_width = c.bus});
    auto& x = Create(h, 1, 2);
    EXPECT_FALSE(x.HasSpecialBBmark());
    std::vector<u16> want(64, 0);
    want[c.word] = c.code;
    want[63] = 15;
    ASSERT_NE(x.GetSpecialBBmark(), nullptr);
    EXPECT_EQ(std::vector<u16>(x.GetSpecialBBmark(), x.GetSpecialBBmark() + 64), want);
  }
  SchemeHarness small({.spare_words = 16});
  small.ExpectError([&] { Create(small, 1, 2); }, 553,
                    "Only Large page devices supportted by this BBM now");
}

}  // namespace
