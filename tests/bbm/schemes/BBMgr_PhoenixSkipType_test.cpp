// "Mixed style Multiple Partition": image blocks 0-3 skip the bad blocks of blocks 0-7, image
// blocks 4 on those from block 8 on.
#include "bbm/schemes/BBMgr_PhoenixSkipType.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "image_pages.h"
#include "platform/ose/ose.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;
constexpr u32 kId = 203;
constexpr const char* kLength = "Phoenix FileSystem Partition Length";

// The table counted one good block at a time: image blocks 0-3 in blocks 0-7, every image
// block from 4 on the next good block from block 8 (past the device as the walk goes on).
std::vector<u32> Expected(const std::vector<u32>& badList, u32 blocks) {
  const std::set<u32> bad(badList.begin(), badList.end());
  std::vector<u32> map;
  u32 p = 0;
  for (u32 n = 0; n < 4; ++n, ++p) {
    while (bad.count(p)) ++p;
    map.push_back(p);
  }
  p = 8;
  for (u32 n = 4; n < blocks; ++n, ++p) {
    while (bad.count(p)) ++p;
    map.push_back(p);
  }
  return map;
}

bbmtest::SocketLists ExpectedMaps(const bbmtest::SocketLists& bad, u32 blocks) {
  bbmtest::SocketLists out;
  for (u32 s = 0; s < 4; ++s) out[s] = Expected(bad[s], blocks);
  return out;
}

// 128 blocks, allowance 8, L = 100: blocks 0 to 103 programmed, 104 onward not.
TEST(PhoenixSkipScheme, LayoutPerSocket) {
  SchemeHarness h({.dev_blocks = 128, .img_blocks = 128, .max_bad = 8});
  h.host().set_param(kLength, 100);
  ose::console_clear();
  h.Create(kId);
  EXPECT_EQ(ose::console_text().find("BBMgr_PhoenixSkipType: construct\n"), 0u);
  EXPECT_NE(ose::console_text().find("*******RirEdur was built at "), std::string::npos);
  const auto& log = h.BlockSelectLog();
  ASSERT_EQ(log.size(), 129u);
  EXPECT_EQ(log[103], "1:103:1");
  EXPECT_EQ(log[104], "1:104:0");
  EXPECT_EQ(log[127], "1:127:0");
  EXPECT_EQ(log[128], "done");

  const std::vector<bbmtest::SocketLists> cases = {
      {},
      {{{1, 9}, {4, 5, 6, 7}, {8, 9, 10, 120}, {3, 50, 51, 52, 53, 54, 55, 127}}},
  };
  for (const auto& bad : cases) {
    const auto want = ExpectedMaps(bad, 128);
    h.ExpectLayout({bad, want, Layout::kUnchecked});
    imagepages::ExpectImagePages(h, h.Translation(104), h.Program());
  }
  const auto map = h.Translation();
  EXPECT_EQ(std::vector<u32>(map[0].begin(), map[0].begin() + 6),
            (std::vector<u32>{0, 2, 3, 4, 8, 10}));
  EXPECT_EQ(ExpectedMaps({}, 128)[0][103], 107u);
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(128, phys);  // beyond the table: no block
  EXPECT_EQ(phys[0], 0xFFFFFFFFu);
}

// Partition 1's allowance: its spare blocks when fewer than 20, else m_blk_bad_max; a socket
// whose partition 1 has more bad blocks than its spare fails even within the allowance, since
// its last image blocks would run past the device.
TEST(PhoenixSkipScheme, PartitionAllowances) {
  struct Case {
    u32 length, max, part1MaxBad;
  };
  for (const Case c : {Case{1000, 20, 16}, Case{900, 20, 20}, Case{990, 40, 40}}) {
    SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024, .max_bad = c.max});
    h.host().set_param(kLength, c.length);
    h.Create(kId);
    EXPECT_EQ(h.as<BBMgr_PhoenixSkipType>().m_partMaxBad[1], c.part1MaxBad) << c.length;
    EXPECT_EQ(h.as<BBMgr_PhoenixSkipType>().m_partMaxBad[0], 4u);
  }
  SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024, .max_bad = 40});
  h.host().set_param(kLength, 990);  // spare 26
  h.Create(kId);
  std::vector<u32> many;
  for (u32 b = 0; b < 27; ++b) many.push_back(100 + b);
  std::vector<u32> fits(many.begin(), many.begin() + 26);
  EXPECT_FALSE(h.Scan({{fits, many, {}, {}}}));
  ASSERT_EQ(h.host().socket_fails().size(), 1u);
  EXPECT_EQ(h.host().socket_fails()[0],
            (host::SocketFailRecord{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}));
  EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 1 on skt 3 \n"));
  const auto map = h.Translation(994);
  EXPECT_EQ(map[0][993], 1023u);  // the last programmed image block on the last block
  EXPECT_EQ(map[1][993], 1024u);  // the failed socket's would lie past the device
}

// Five bad blocks among blocks 0-7 fail the socket; its table is built all the same, image
// block 3 then lying in partition 1. The host's stop answer stops the power-up.
TEST(PhoenixSkipScheme, TooManyBadBlocksInPartitionZero) {
  for (const bool goOn : {true, false}) {
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
    h.host().set_param(kLength, 40);
    h.host().socket_fail_answer = goOn;
    h.Create(kId);
    EXPECT_EQ(h.Scan({{{}, {}, {}, {1, 2, 3, 4, 5}}}), !goOn);
    EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 0 on skt 1 \n"));
    ASSERT_EQ(h.host().socket_fails().size(), 1u);
    EXPECT_EQ(h.host().socket_fails()[0].mask, 0x8u);
    EXPECT_EQ(h.Translation(4)[3], (std::vector<u32>{0, 6, 7, 8}));
  }
}

// A base failure the host stops at ends the notification before the tables are built.
TEST(PhoenixSkipScheme, BaseStopLeavesTheTables) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
  h.host().set_param(kLength, 40);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({}));
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{0}, {}, {}, {}}}));                              // block 0 bad
  EXPECT_EQ(h.Translation(6)[0], (std::vector<u32>{0, 1, 2, 3, 8, 9}));  // not rebuilt
  EXPECT_EQ(h.host().socket_fails().size(), 1u);
}

TEST(PhoenixSkipScheme, PartitionLengthIsRequiredAndBounded) {
  {
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "Missing parameter: Phoenix FileSystem Partition Length");
  }
  for (const u32 dev : {64u, 6u}) {
    SchemeHarness h({.dev_blocks = dev, .img_blocks = dev, .max_bad = 1});
    h.host().set_param(kLength, 57);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "Phoenix FileSystem Partition Length = 57 exceeds the " +
                      std::to_string(dev > 8 ? dev - 8 : 0) +
                      " blocks from block 8 to the device end");
  }
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
  h.host().set_param(kLength, 56);  // fills partition 1
  h.Create(kId);
  SchemeHarness refused({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
  refused.host().set_param(kLength, 40);
  refused.host().fail_alloc_at_least(256);
  refused.ExpectError([&] { refused.Create(kId); }, 553, "Allocation of block maps Failed.");
}

TEST(PhoenixSkipScheme, SixteenBitDevicesGetTheWarning) {
  SchemeHarness h({.dev_blocks = 64,
                   .img_blocks = 64,
                   .max_bad = 8,
                   .main_words = 256,
                   .spare_words = 8,
                   .bus_width = 16});
  h.host().set_param(kLength, 40);
  h.Create(kId);
  EXPECT_TRUE(h.host().log_contains(
      "Warning: Mixed style for 16bit device has not been implemented yet. Only support "
      "remapping function under 16bit mode.\n"));
  ASSERT_FALSE(h.Scan(bbmtest::Same({9})));
  EXPECT_EQ(h.Translation(6)[0], (std::vector<u32>{0, 1, 2, 3, 8, 10}));
}

}  // namespace
