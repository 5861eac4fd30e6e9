// "MTK_MTD_MP" (ID 213): partitions of image data at device starts, each found by skipping from
// block 0 of the device.
#include "bbm/schemes/BBMgr_MTK_MTD_MP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_pages.h"
#include "platform/ose/ose.h"
#include "skip_cases.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;
constexpr u32 kId = 213;
constexpr u32 kB = 512 * 4;  // block data bytes of the harness's default geometry

std::string Start(u32 i) { return "Partition " + std::to_string(i) + " Physical Start"; }
std::string Size(u32 i) { return "Partition " + std::to_string(i) + " Data Size"; }

// Partition 0 at block 0 with 4 blocks, partition 1 at block 10 with 2: image blocks 0-3 and
// 4-5; image blocks from 6 on lose their list-1 flag. A bad block moves everything above it,
// in later partitions too.
TEST(MtkMtdScheme, TwoPartitions) {
  SchemeHarness h({.dev_blocks = 40, .img_blocks = 6, .max_bad = 4});
  h.host().set_param(Start(0), 0);
  h.host().set_param(Size(0), 4 * kB);
  h.host().set_param(Start(1), 10 * kB);
  h.host().set_param(Size(1), 2 * kB + 100);  // the remainder is lost
  ose::console_clear();
  h.Create(kId);
  EXPECT_EQ(ose::console_text().find("BBMgr_MTK_MTD_MP: ctor\n"), 0u);
  EXPECT_EQ(h.host().log(),
            (std::vector<std::string>{
                "Bad blocking scheme = MTK_MTD_MP",
                "Partition #0: PhyStartBlock#0, DataStartBlock#0, DataBlocks#4\n",
                "Partition #1: PhyStartBlock#10, DataStartBlock#4, DataBlocks#2\n",
                "Please note data blocks should be continuously allocated, NO padding data!!!!\n",
                "Please note FW >= 5.35.00 required!!!!\n"}));
  EXPECT_EQ(h.BlockSelectLog(), std::vector<std::string>{"done"});

  const std::vector<bbmtest::SocketLists> bad = {{}, {{{2}, {11}, {5, 10}, {30}}}};
  const std::vector<bbmtest::SocketLists> maps = {
      bbmtest::Same({0, 1, 2, 3, 10, 11}),
      {{{0, 1, 3, 4, 11, 12}, {0, 1, 2, 3, 10, 12}, {0, 1, 2, 3, 12, 13}, {0, 1, 2, 3, 10, 11}}}};
  for (std::size_t i = 0; i < bad.size(); ++i) {
    h.ExpectLayout({bad[i], maps[i], Layout::kError40});
    imagepages::ExpectImagePages(h, maps[i], h.Program());
  }
}

TEST(MtkMtdScheme, BlocksOutsideEveryPartitionAreLeftOut) {
  // Partition 1 only; partition 0 unused but with 2 blocks of data: image blocks 0-1 and 4 on
  // are in no partition. A partition of less than a block holds none.
  SchemeHarness h({.dev_blocks = 40, .img_blocks = 8, .max_bad = 4});
  h.host().set_param(Size(0), 2 * kB);
  h.host().set_param(Start(1), 20 * kB);
  h.host().set_param(Size(1), 2 * kB);
  h.host().set_param(Start(2), 30 * kB);
  h.host().set_param(Size(2), kB - 1);
  h.Create(kId);
  EXPECT_TRUE(
      h.host().log_contains("Partition #2: PhyStartBlock#30, DataStartBlock#4, DataBlocks#0\n"));
  EXPECT_EQ(h.BlockSelectLog(), (std::vector<std::string>{"1:0:0", "1:1:0", "1:4:0", "1:5:0",
                                                          "1:6:0", "1:7:0", "done"}));
  ASSERT_FALSE(h.Scan({}));
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(2, phys);
  EXPECT_EQ(phys[0], 20u);
  ose::console_clear();
  h.ExpectError([&] { h.scheme().BlockNumTranslate(1, phys); }, 40, "");
  EXPECT_NE(ose::console_text().find("blk = #1, doesn't belongs to any partition!\n"),
            std::string::npos);
  h.ExpectError([&] { h.scheme().BlockNumTranslate(4, phys); }, 40, "");

  // Selected blocks of the host outside the partitions only are cleared.
  SchemeHarness none({.dev_blocks = 40, .img_blocks = 3, .max_bad = 4});
  none.host().select_block(1, 1, false);
  none.Create(kId);
  EXPECT_EQ(none.BlockSelectLog(), (std::vector<std::string>{"1:0:0", "1:2:0", "done"}));
  none.ExpectError([&] { none.scheme().BlockNumTranslate(0, phys); }, 40, "");
}

// A walk past the device is error 40 on every socket: the framework's walk reports an active
// socket first, the scheme any other.
TEST(MtkMtdScheme, PastTheDevice) {
  SchemeHarness h({.dev_blocks = 40, .img_blocks = 3, .max_bad = 4});
  h.host().set_param(Start(0), 37 * kB);
  h.host().set_param(Size(0), 3 * kB);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {}, {}, {38}}}));
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(1, phys);
  EXPECT_EQ(phys[3], 39u);
  bbmtest::ExpectHostError([&] { h.scheme().BlockNumTranslate(2, phys); }, 40, "",
                           kBadBlockMgrFile);
  h.SetActiveSockets(0x7);
  ose::console_clear();
  h.ExpectError([&] { h.scheme().BlockNumTranslate(2, phys); }, 40, "");
  EXPECT_NE(ose::console_text().find(
                "blk = #2, dut = #3, translated_block_nums#40 OVER RANGE as >= #40 blcks\n"),
            std::string::npos);
}

TEST(MtkMtdScheme, OverlappingPartitionsAreRefused) {
  SchemeHarness h({.dev_blocks = 40, .img_blocks = 8, .max_bad = 4});
  h.host().set_param(Start(0), 10 * kB);
  h.host().set_param(Size(0), 4 * kB);
  h.host().set_param(Start(3), 13 * kB);
  h.host().set_param(Size(3), 4 * kB);
  h.ExpectError([&] { h.Create(kId); }, 553,
                "Partition 3 Physical Start: the device blocks of partition 3 overlap those of "
                "partition 0");
  SchemeHarness touching({.dev_blocks = 40, .img_blocks = 8, .max_bad = 4});
  touching.host().set_param(Start(0), 10 * kB);
  touching.host().set_param(Size(0), 4 * kB);
  touching.host().set_param(Start(3), 14 * kB);
  touching.host().set_param(Size(3), 4 * kB);
  touching.host().set_param(Start(4), 12 * kB);  // no data: holds no block
  touching.Create(kId);
}

}  // namespace
