// The block-0 table scheme: block 0 on itself and the rest of the image from block 5, the
// status of sockets with blocks 1 to 4 all bad, the table pages of block 0 byte for byte with
// their sector parity (long division), the page counts of larger devices and the refusals.
#include "bbm/schemes/BBMgr_Skip_With_Block0_BBT.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "block0_bbt_pages.h"
#include "sg_bbt_v2_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using host::SocketFailRecord;

constexpr u32 kId = 307;

using sgv2cases::Geo;

// Logical 0 on block 0, logical L on the L-th good block from block 5; no block (0xFFFFFFFF)
// past a device of `d` blocks.
std::vector<u32> Map(u32 n, const std::vector<u32>& bad, u32 d = 64) {
  const std::set<u32> is_bad(bad.begin(), bad.end());
  std::vector<u32> map{0};
  for (u32 p = 5; map.size() < n; ++p)
    if (!is_bad.count(p)) map.push_back(p < d ? p : 0xFFFFFFFFu);
  return map;
}

TEST(SkipWithBlock0Bbt, BlockZeroThenTheImageFromBlockFive) {
  const std::vector<SocketLists> cases = {bbmtest::Same({}),
                                          {{{5, 6}, {1, 2, 3}, {7, 30}, {2, 4, 60}}}};
  for (const auto& bad : cases) {
    SchemeHarness h(Geo(64));
    h.Create(kId);
    EXPECT_EQ(h.scheme().NumBlocksProgGet(), 56u);
    SocketLists maps;
    for (u32 s = 0; s < 4; ++s) maps[s] = Map(56, bad[s]);
    h.ExpectLayout({bad, maps});
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
  EXPECT_EQ(Map(2, {5, 6})[1], 7u);
  // Past the device: error 40 with the scheme's own file.
  SchemeHarness h(Geo(64));
  h.Create(kId);
  h.ExpectLayout({{{{}, {}, {}, {10, 11, 12, 13}}},
                  {Map(56, {}), Map(56, {}), Map(56, {}), Map(56, {10, 11, 12, 13})},
                  bbmtest::Layout::kError40});
}

// The image from block 5 needs four blocks more than the allowance leaves: a socket with more
// than 4 bad blocks from block 5 on (8 allowed) cannot hold the 56 image blocks. That socket
// fails and gets no block past the device; the others are programmed as before.
TEST(SkipWithBlock0Bbt, ASocketShortOfGoodBlocksFromBlockFiveFails) {
  struct Case {
    SocketLists bad;
    std::vector<SocketFailRecord> fails;
    std::string lastLine;  // the log's last line
  };
  const std::string kText = "Not enough good blocks from block 5 for the image on Skt";
  const Case cases[] = {
      {{{{}, {10, 12, 14, 16, 18}, {}, {}}},
       {{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}},
       kText + "3"},
      // Blocks 1 to 4 do not count against the room from block 5; 8 bad blocks, the whole
      // allowance, on socket 0.
      {{{{5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 3, 4}, {60}, {20, 21, 22, 23, 24}}},
       {{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}, {AlgorithmTypes::DEV_OP_MISC, 0x9, 0, 1}},
       kText + "1"},
  };
  for (const Case& c : cases) {
    SchemeHarness h(Geo(64));
    h.Create(kId);
    SocketLists maps;
    for (u32 s = 0; s < 4; ++s) maps[s] = Map(56, c.bad[s]);
    h.ExpectLayout({c.bad, maps, bbmtest::Layout::kTranslates});
    EXPECT_EQ(h.host().socket_fails(), c.fails);
    EXPECT_EQ(h.host().log().back(), c.lastLine);
    h.host().socket_fail_answer = false;
    EXPECT_TRUE(h.Scan(c.bad));
  }
}

TEST(SkipWithBlock0Bbt, SocketsWithBlocksOneToFourBad) {
  for (bool answer : {true, false}) {
    SchemeHarness h(Geo(64));
    h.Create(kId);
    h.host().socket_fail_answer = answer;
    EXPECT_EQ(h.Scan({{{1, 2, 4}, {}, {1, 2, 3, 4}, {}}}), !answer);
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 4, 0, 1}}));
  }
}

TEST(SkipWithBlock0Bbt, TablePagesOfBlockZeroByteForByte) {
  // D = 1024: one table page; D = 4096: three, the last with 28 table bytes.
  for (u32 d : {1024u, 4096u}) {
    SCOPED_TRACE(d);
    SchemeHarness h(Geo(d));
    h.Create(kId);
    const auto& s = h.as<BBMgr_Skip_With_Block0_BBT>();
    EXPECT_EQ(s.m_BBTPages, d == 1024 ? 1u : 3u);
    const SocketLists bad = {{{}, {5}, {7, 2100 % d, 4000 % d}, {1, 2, 3, d - 1}}};
    ASSERT_FALSE(h.Scan(bad));
    const auto dev = h.Program();
    for (u32 sk = 0; sk < 4; ++sk) {
      SCOPED_TRACE(sk);
      const std::set<u32> b(bad[sk].begin(), bad[sk].end());
      for (u32 p = 0; p < 4; ++p) {
        const auto want = p < s.m_BBTPages
                              ? block0cases::TablePage(h.ImagePage(0, p), p, d, 2048, b)
                              : h.ImagePage(0, p);
        EXPECT_EQ(dev[sk].at({0, p}), want) << p;
      }
    }
    // A bad block 5: 0xA5 at user byte 33, page byte 45; the count at user bytes 24-27.
    EXPECT_EQ(dev[1].at({0, 0})[45], 0xA5);
    EXPECT_EQ(dev[1].at({0, 0})[36], 0x01);
  }
}

TEST(SkipWithBlock0Bbt, PagesTheSectorLayoutCannotHold) {
  SchemeHarness small({.dev_blocks = 64, .img_blocks = 64, .main_words = 512, .spare_words = 16});
  small.ExpectError([&] { small.Create(kId); }, 553, "Page Size is not supported");
  // 4096 blocks need three table pages, a block of two pages has not.
  SchemeHarness few(Geo(4096, 2));
  few.ExpectError([&] { few.Create(kId); }, 553,
                  "The bad block table of the device does not fit the pages of block 0");
}

TEST(SkipWithBlock0Bbt, AnAllowanceThatLeavesBlockZeroUnprogrammed) {
  // With every block kept for bad blocks no image block is programmed, the table on block 0
  // neither; one block fewer leaves block 0 alone programmed.
  SchemeHarness all(Geo(40, 4, 40));
  all.ExpectError([&] { all.Create(kId); }, 553,
                  "The bad block table on block 0 passes the 0 blocks programmed (the device's "
                  "last 40 are kept for bad blocks)");
  SchemeHarness one(Geo(40, 4, 39));
  EXPECT_EQ(one.Create(kId).NumBlocksProgGet(), 1u);
}

}  // namespace
