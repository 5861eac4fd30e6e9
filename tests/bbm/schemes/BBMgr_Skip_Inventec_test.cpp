// "Skip_Inventec": the plain skip layout on large-page devices with blocks 0 to 9 required good.
#include "bbm/schemes/BBMgr_Skip_Inventec.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ose/ose.h"
#include "skip_cases.h"

namespace {

using bbmtest::SchemeHarness;
using host::SocketFailRecord;

constexpr u32 kId = 88;
// The pages are 2048 + 64 = 2112 bytes, and a block needs at least two of them because the marking
// check below reads page 1.
const bbmtest::Geometry kLarge{.dev_blocks = 40,
                               .img_blocks = 40,
                               .pages_per_block = 2,
                               .max_bad = 5,
                               .main_words = 2048,
                               .spare_words = 64};

TEST(SkipInventecScheme, LayoutPerSocket) {
  SchemeHarness h(kLarge);
  h.Create(kId);
  skipcases::ExpectSkipLayout(h, 10);
}

TEST(SkipInventecScheme, BlockCounts) {
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 1024, .max_bad = 20});
}

// The first argument of ReportBadBlock is a socket mask: 0x2 is socket 1 alone, 0x3 is sockets 0
// and 1. A block below 10 fails the socket and stays out of its list, so m_bb_count[1] is still 0
// after block 9.
TEST(SkipInventecScheme, BadBlockInTheFirstTenFailsItsSocketUnlisted) {
  SchemeHarness h(kLarge);
  auto& x = h.Create(kId);
  x.NewDevicesNotify();
  ose::console_clear();
  EXPECT_EQ(x.ReportBadBlock(0x2, 9), 0);
  EXPECT_EQ(ose::console_text(),
            "BBMgr_Skip_Inventec::ReportBadBlock() ERROR:  badblk#9 found within the block#0~#9 "
            "is not allowed\n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 38912, 0}}));
  EXPECT_EQ(x.m_bb_count[1], 0u);
  // Block 10 is listed (not counted as found) and shifts the socket's image block 10.
  EXPECT_EQ(x.ReportBadBlock(0x3, 10), 0);
  EXPECT_EQ(x.m_bb_count[0], 1u);
  EXPECT_EQ(x.m_bb_count[1], 1u);
  EXPECT_EQ(x.m_bb_found[0], 0u);
  // Socket 0 lists block 10, so its image block 10 moves to 11; socket 2 was not in the mask and
  // keeps 10.
  u32 phys[4] = {};
  x.BlockNumTranslate(10, phys);
  EXPECT_EQ(phys[0], 11u);
  EXPECT_EQ(phys[2], 10u);
  // The host's stop answer ends the scan.
  h.host().socket_fail_answer = false;
  EXPECT_EQ(x.ReportBadBlock(0x5, 0), 1);
  // Mask 0x5 names sockets 0 and 2 and adds one record for each to the one from block 9, so the
  // stop answer does not cut the reporting short.
  EXPECT_EQ(h.host().socket_fails().size(), 3u);
}

TEST(SkipInventecScheme, AFailedSocketIsNotProgrammed) {
  SchemeHarness h(kLarge);
  h.Create(kId);
  EXPECT_FALSE(h.Scan({{{}, {4, 20}, {}, {12}}}));
  const auto dev = h.Program();
  EXPECT_TRUE(dev[1].empty());
  // The algorithm marks the bad blocks of this scheme's devices (0x00 in the spare bytes of each
  // sector's mark) in every page; the image goes round them.
  std::vector<u8> marked(h.geometry().page_bytes(), 0xFF);
  // These are 2048 plus 5, 21, 37 and 53, the same positions that hold 4 in the mark list checked
  // below.
  for (u32 at : {2053u, 2069u, 2085u, 2101u}) marked[at] = 0x00;
  EXPECT_EQ(dev[3].at({12, 1}), marked);
  EXPECT_EQ(dev[3].at({13, 0}), h.ImagePage(12, 0));
}

TEST(SkipInventecScheme, MarkListAndGeometry) {
  {
    SchemeHarness h(kLarge);
    auto& x = h.Create(kId);
    // The list is there even though this answer is false, so one cannot be inferred from the
    // other.
    EXPECT_FALSE(x.HasSpecialBBmark());
    std::vector<u16> want(64, 0);
    want[0] = 1;
    for (u32 w : {5u, 21u, 37u, 53u}) want[w] = 4;
    want[63] = 15;
    ASSERT_NE(x.GetSpecialBBmark(), nullptr);
    EXPECT_EQ(std::vector<u16>(x.GetSpecialBBmark(), x.GetSpecialBBmark() + 64), want);
  }
  {
    SchemeHarness small({.spare_words = 16});
    small.ExpectError([&] { small.Create(kId); }, 553,
                      "Only Large page devices supportted by this BBM now");
  }
  {
    // 1024 words of 16 bits make 2048 main bytes, so the bus width is what gets refused here.
    SchemeHarness wide({.main_words = 1024, .spare_words = 64, .bus_width = 16});
    wide.ExpectError([&] { wide.Create(kId); }, 553,
                     "device data width specified niether 16 nor 8!?");
  }
  // Construct without Create leaves the scheme uninitialised; block 3 then raises error 32 instead
  // of failing the socket.
  SchemeHarness early(kLarge);
  auto& y = early.Construct(kId);
  early.ExpectError([&] { y.ReportBadBlock(1, 3); }, 32, "not intialized");
}

}  // namespace
