// "Skip PalmOne": the skip layout, each socket's bad-block table in page 15 of image block 0
// with its CRC, and the early bad-block limit.
#include "bbm/schemes/BBMgr_Skip_PalmOne.h"

#include <gtest/gtest.h>

#include <vector>

#include "palmone_table.h"
#include "skip_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using host::SocketFailRecord;

constexpr u32 kId = 39;

Geometry Small(u32 main = 512, u32 spare = 16, u8 bus = 8) {
  return {.dev_blocks = 40,
          .img_blocks = 40,
          .pages_per_block = 16,
          .max_bad = 5,
          .main_words = main,
          .spare_words = spare,
          .bus_width = bus};
}

TEST(SkipPalmOneScheme, LayoutPerSocket) {
  SchemeHarness h(Small());
  h.Create(kId);
  skipcases::ExpectSkipLayout(h);
}

TEST(SkipPalmOneScheme, BlockCounts) {
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 1024, .max_bad = 20});
}

TEST(SkipPalmOneScheme, TablePagePerSocket) {
  SchemeHarness h(Small());
  auto& x = h.Create(kId);
  EXPECT_EQ(x.GetBadBlockMarkOffset(), 5u);
  const bbmtest::SocketLists bad = {{{}, {1, 2}, {7, 30, 31}, {3}}};
  ASSERT_FALSE(h.Scan(bad));
  EXPECT_TRUE(h.host().socket_fails().empty());  // two early bad blocks are allowed
  const auto map = h.Translation();
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(dev[s].at({map[s][0], 15}), palmone::TablePage(bad[s], 512, 528, 512));
    // The neighbours of the table page come from the image unchanged.
    EXPECT_EQ(dev[s].at({map[s][0], 14}), h.ImagePage(0, 14));
    EXPECT_EQ(dev[s].at({map[s][1], 15}), h.ImagePage(1, 15));
  }
  // A socket without bad blocks: the bare header, the trailer, then 0xFF.
  const std::vector<u8>& empty = dev[0].at({0, 15});
  const std::vector<u8> head = {0xCE, 0xFA, 0xAD, 0xBA, 0, 0, 0, 0, 0xAF, 0xDE, 0xFE, 0xCA};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), empty.begin()));
  // Reading back gives the table page where the image has its page 15.
  const std::vector<u8> back = h.ReadBack(1, dev);
  EXPECT_TRUE(std::equal(back.begin() + 15 * 528, back.begin() + 16 * 528,
                         palmone::TablePage(bad[1], 512, 528, 512).begin()));
}

TEST(SkipPalmOneScheme, LargePagesCarryTheCrcFromSpareByteOne) {
  SchemeHarness h(Small(2048, 64));
  auto& x = h.Create(kId);
  EXPECT_EQ(x.GetBadBlockMarkOffset(), 0u);
  ASSERT_FALSE(h.Scan({{{5}, {}, {}, {}}}));
  const auto dev = h.Program();
  const std::vector<u8>& page = dev[0].at({0, 15});
  EXPECT_EQ(page, palmone::TablePage({5}, 2048, 2112, 2049));
  EXPECT_EQ(page[2048], 0xFF);
}

// On a 16-bit bus the page is twice main + spare words in bytes; the table and its CRC keep
// their byte offsets and the rest of the page is 0xFF (nothing is read past the buffer).
TEST(SkipPalmOneScheme, SixteenBitPagesAreFilledWholly) {
  SchemeHarness h(Small(256, 8, 16));
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {9}, {}, {}}}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[1].at({0, 15}), palmone::TablePage({9}, 256, 528, 256));
}

TEST(SkipPalmOneScheme, BadBlocksRecordedByTheirLowSixteenBits) {
  SchemeHarness h({.dev_blocks = 70010,
                   .img_blocks = 2,
                   .pages_per_block = 16,
                   .max_bad = 8,
                   .main_words = 512,
                   .spare_words = 16});
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {}, {65535, 70000}, {}}}));
  EXPECT_EQ(h.Program()[2].at({0, 15}), palmone::TablePage({65535, 4464}, 512, 528, 512));
}

TEST(SkipPalmOneScheme, MoreThanTwoEarlyBadBlocksFailTheSocket) {
  SchemeHarness h(Small());
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{1, 2, 3}, {}, {1, 2}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}}));
  EXPECT_EQ(h.host().log().back(), "Too many early bad blocks on Skt0");
  // The table is still produced for the failed socket (brought back to show it).
  h.SetActiveSockets(0xF);
  EXPECT_EQ(h.Program()[0].at({0, 15}), palmone::TablePage({1, 2, 3}, 512, 528, 512));
  // The host's stop answer is the notification's result.
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{}, {}, {}, {1, 2, 3}}}));
}

// A main area of 16 bytes holds one entry between the magic words: a socket with more bad
// blocks cannot carry its table and fails; its page holds the entries that fit.
TEST(SkipPalmOneScheme, ATableLongerThanThePageFailsTheSocket) {
  SchemeHarness h(Small(16, 4));
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {9}, {10, 12}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains("Too many bad blocks for the bad block table on Skt2"));
  h.SetActiveSockets(0xF);
  const auto dev = h.Program();
  EXPECT_EQ(dev[1].at({0, 15}), palmone::TablePage({9}, 16, 20, 16));
  EXPECT_EQ(dev[2].at({0, 15}), palmone::TablePage({10}, 16, 20, 16));

  SchemeHarness tiny(Small(8, 4));
  tiny.ExpectError([&] { tiny.Create(kId); }, 553,
                   "Bad block table page does not fit a page of 8 main and 4 spare bytes");
}

}  // namespace
