// The boot-loader table scheme: the generic partition maps with the two table blocks in place,
// the main and mirror table pages byte for byte (codes checked by syndromes), the table-area
// failure, the mark-query scan, and the refused geometries.
#include "bbm/schemes/BBMgr_MPF_Uboot.h"

#include <gtest/gtest.h>

#include <string>

#include "imx_table_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using imxcases::ExpectTablePage;
using imxcases::kD;
using imxcases::kGeo;
using imxcases::kNone;
using imxcases::Part;
using Bytes = std::vector<u8>;

constexpr u32 kId = 184;
const std::vector<Part> kParts = {{0, 99, 90}, {100, 123, 20}};

void Create(SchemeHarness& h, const std::vector<Part>& parts = kParts) {
  imxcases::SetParts(h, parts);
  h.Create(kId);
}

// The generic map: each partition's window skips its bad blocks, blocks outside every window
// have none; the table blocks 126 and 127 stay in place.
std::vector<u32> Map(const std::vector<u32>& bad) {
  std::vector<u32> m = imxcases::WalkedMap(kD, kParts, bad);
  for (u32 l = 124; l < 126; ++l) m[l] = kNone;
  return m;
}

TEST(MpfUboot, PartitionMapsAndTheTableBlocksInPlace) {
  const SocketLists bad = {{{}, {5}, {101}, {3, 110}}};
  SchemeHarness h(kGeo);
  Create(h);
  h.ExpectLayout({bad, {Map(bad[0]), Map(bad[1]), Map(bad[2]), Map(bad[3])}});
  EXPECT_TRUE(h.host().socket_fails().empty());
  // The table blocks are selected after the partitions' data.
  const auto& log = h.BlockSelectLog();
  const std::vector<std::string> tail(log.end() - 4, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"1:126:1", "done", "1:127:1", "done"}));
}

TEST(MpfUboot, TablePagesByteForByte) {
  SchemeHarness h(kGeo);
  Create(h);
  const SocketLists bad = {{{}, {}, {5}, {40, 99}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    ExpectTablePage(dev[s].at({127, 0}), false, bad[s]);
    ExpectTablePage(dev[s].at({126, 0}), true, bad[s]);
    EXPECT_EQ(dev[s].at({127, 1}), Bytes(kGeo.page_bytes(), 0xFF));
  }
  const Bytes& main = dev[0].at({127, 0});
  EXPECT_EQ(Bytes(main.begin() + 512, main.begin() + 528),
            (Bytes{0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9,
                   0x62, 0xB7, 0xEB}));
  const Bytes& mirror = dev[0].at({126, 0});
  EXPECT_EQ(Bytes(mirror.begin() + 512, mirror.begin() + 528),
            (Bytes{0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A,
                   0xEB, 0x9B, 0x35}));
  EXPECT_EQ(dev[2].at({127, 0})[1], 0xF3);
  EXPECT_EQ(dev[1].at({127, 0}), dev[0].at({127, 0}));
}

TEST(MpfUboot, ABadBlockInTheTableAreaFailsTheSocket) {
  SchemeHarness h(kGeo);
  Create(h);
  ASSERT_FALSE(h.Scan({{{125}, {123}, {}, {124, 127}}}));
  EXPECT_TRUE(
      h.host().log_contains("Device failed due to bad block in table area: skt:0 blkNum:125"));
  EXPECT_TRUE(
      h.host().log_contains("Device failed due to bad block in table area: skt:3 blkNum:124"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_TABLE_STYLE, 1, 0, 0},
                                                 {AlgorithmTypes::DEV_OP_TABLE_STYLE, 8, 0, 0}}));
  // The host's stop answer ends the power-up.
  SchemeHarness stop(kGeo);
  Create(stop);
  stop.host().socket_fail_answer = false;
  EXPECT_TRUE(stop.Scan({{{}, {}, {126}, {}}}));
}

TEST(MpfUboot, DataPushedOntoATableBlockFailsTheSocket) {
  // Partition 0 fills the device up to its table area: three bad blocks push image block 123
  // onto block 126.
  SchemeHarness h(kGeo);
  Create(h, {{0, 127, 124}});
  ASSERT_FALSE(h.Scan({{{}, {10, 20, 30}, {10, 20}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 0 on DUT3 \n"));
}

TEST(MpfUboot, DataOnTheTableBlocksAreRefused) {
  // The tables replace every page of blocks 126 and 127: a partition whose data reach them would
  // lose those image blocks on every socket. Windows up to the device end whose data stop short
  // of them are kept, and bad blocks there fail only the socket they push data onto a table.
  struct Case {
    std::vector<Part> parts;
    const char* text;  // null: accepted
  };
  const std::vector<Case> cases = {
      {{{0, 127, 128}},
       "QMP Partition 1 Length = 128 with QMP Partition 1 Start = 0 reaches block 126, which the "
       "bad block tables take"},
      {{{0, 99, 90}, {100, 127, 27}},
       "QMP Partition 2 Length = 27 with QMP Partition 2 Start = 100 reaches block 126, which "
       "the bad block tables take"},
      {{{0, 99, 90}, {126, 127, 1}},
       "QMP Partition 2 Length = 1 with QMP Partition 2 Start = 126 reaches block 126, which the "
       "bad block tables take"},
      // A Length above its window, reaching the tables.
      {{{120, 123, 7}},
       "QMP Partition 1 Length = 7 with QMP Partition 1 Start = 120 reaches block 126, which "
       "the bad block tables take"},
      {{{0, 99, 90}, {100, 127, 26}}, nullptr},
      {{{0, 127, 126}}, nullptr},
      {{{0, 99, 90}, {126, 127, 0}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "accepted");
    SchemeHarness h(kGeo);
    imxcases::SetParts(h, c.parts);
    if (c.text) {
      h.ExpectError([&] { h.Create(kId); }, 553, c.text);
      continue;
    }
    h.Create(kId);
    ASSERT_FALSE(h.Scan({{{}, {}, {}, {}}}));
    h.Program();
    EXPECT_TRUE(h.host().socket_fails().empty());
    EXPECT_EQ(h.Translation()[1][126], 126u);
  }
  // One bad block pushes the last data block of 100-127 onto block 126: that socket fails.
  SchemeHarness h(kGeo);
  Create(h, {{0, 99, 90}, {100, 127, 26}});
  ASSERT_FALSE(h.Scan({{{}, {110}, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}}));
}

TEST(MpfUboot, MarkQueryFindsBadBlocksAtTheThreePositions) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 2);
  Create(h);
  Bytes two(kGeo.page_bytes(), 0xFF);
  two[512] = two[517] = 0x00;  // byte 2048 erased: not bad
  Bytes three = two;
  three[2048] = 0x00;
  bbmtest::Devices dev;
  for (u32 s = 0; s < 4; ++s) dev[s][{3, 0}] = two;
  dev[0][{7, 0}] = dev[2][{7, 0}] = three;
  h.scheme().BB_InitialHandleBBMark();
  h.MarkScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), (SocketLists{{{7}, {}, {7}, {}}}));
  // Erased devices have no bad blocks.
  h.scheme().BB_InitialHandleBBMark();
  h.MarkScan({});
  EXPECT_EQ(h.BadBlockInfo(), SocketLists{});
  ASSERT_FALSE(h.PowerUp(dev));
  EXPECT_EQ(h.Translation()[0][7], 8u);
}

TEST(MpfUboot, RefusedGeometries) {
  SchemeHarness small({.dev_blocks = kD, .img_blocks = kD});
  imxcases::SetParts(small, kParts);
  small.ExpectError(
      [&] { small.Create(kId); }, 553,
      "Multiple Partition Uboot serves pages of 2048 + 64 bytes on an 8-bit bus only.");
  bbmtest::Geometry wide = kGeo;
  wide.main_words = 1024, wide.spare_words = 32, wide.bus_width = 16;
  SchemeHarness w(wide);
  imxcases::SetParts(w, kParts);
  w.ExpectError([&] { w.Create(kId); }, 553,
                "Multiple Partition Uboot serves pages of 2048 + 64 bytes on an 8-bit bus only.");
  bbmtest::Geometry huge = kGeo;
  huge.dev_blocks = huge.img_blocks = 40000;
  SchemeHarness big(huge);
  imxcases::SetParts(big, kParts);
  big.ExpectError([&] { big.Create(kId); }, 553,
                  "Bad block manager does not support creating tables larger than 1 page.");
}

}  // namespace
