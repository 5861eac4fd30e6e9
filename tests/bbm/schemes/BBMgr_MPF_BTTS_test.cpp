// The sixteen-partition scheme with the block 0 page set: the selection of block 0 and the
// partitions' data, the window walk, the list and status pages of each socket byte for byte
// (CRC by long division, BCH parity by zero syndromes), and its refusals.
#include "bbm/schemes/BBMgr_MPF_BTTS.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "btss_reference.h"
#include "partition_cases.h"

namespace {

using bbmtest::Devices;
using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using btss::Bytes;
using btss::ListData;
using btss::StatusData;
using partcases::Part;

constexpr u32 kBtss = 237;
const Geometry kGeo{.dev_blocks = 64,
                    .img_blocks = 64,
                    .pages_per_block = 8,
                    .max_bad = 16,
                    .main_words = 2048,
                    .spare_words = 64};
const std::vector<Part> kParts = {{4, 19, 12}, {20, 39, 10}, {40, 63, 20}};

void SetPartitions(SchemeHarness& h, const std::vector<Part>& parts) {
  partcases::SetParts(h, parts, 16);
  for (u32 n = 1; n <= 16; ++n)
    h.host().set_param("QMP Partition " + std::to_string(n) + " Attribute", n);
}

void ExpectPage(const Bytes& page, const Bytes& data) {
  EXPECT_EQ(btss::PageMismatch(page, data), "");
}

TEST(MpfBtssScheme, SelectsBlockZeroAndThePartitionsDataInOneStep) {
  SchemeHarness h(kGeo);
  SetPartitions(h, kParts);
  h.Create(kBtss);
  const auto& log = h.BlockSelectLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "done"), 1);
  EXPECT_EQ(log.back(), "done");
  std::vector<u32> want = {0};
  for (u32 b : partcases::Range(4, 15)) want.push_back(b);
  for (u32 b : partcases::Range(20, 29)) want.push_back(b);
  for (u32 b : partcases::Range(40, 59)) want.push_back(b);
  EXPECT_EQ(partcases::Selected(h, 64), want);
  const auto& x = h.as<BBMgr_MPF_BTTS>();
  EXPECT_EQ(x.m_parts.extra(2), 3u);  // the attributes are kept
  EXPECT_TRUE(x.IsPartitionUsed(2));
  EXPECT_FALSE(x.IsPartitionUsed(3));
  EXPECT_EQ(x.m_blockSize, 8u * 2112);
}

TEST(MpfBtssScheme, WindowWalkAndBlockZeroOnEverySocket) {
  SchemeHarness h(kGeo);
  SetPartitions(h, kParts);
  h.Create(kBtss);
  const bbmtest::SocketLists bad = {{{}, {5}, {4, 21, 40}, {18, 19, 63}}};
  auto want = partcases::ExpectedMaps(64, kParts, bad);
  for (auto& map : want) map[0] = 0;  // no partition holds block 0
  h.ExpectLayout({bad, want});
  EXPECT_TRUE(h.host().socket_fails().empty());

  // Five bad blocks in partition 1 on socket 2 are one more than its spare.
  EXPECT_FALSE(h.Scan({{{}, {}, {20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 39}, {}}}));
  char text[96];
  std::snprintf(text, sizeof text, "Not enough blocks in partition %d on DUT%d \n", 1, 2);
  EXPECT_EQ(h.host().log().back(), text);
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
}

TEST(MpfBtssScheme, BlockZeroCarriesEachSocketsPageSet) {
  SchemeHarness h(kGeo);
  SetPartitions(h, {{0, 19, 12}, {20, 63, 30}});
  h.Create(kBtss);
  ASSERT_FALSE(h.Scan({{{}, {5}, {7, 33, 40}, {}}}));
  const Devices dev = h.Program();
  const std::vector<std::vector<u32>> bad = {{}, {5}, {7, 33, 40}, {}};
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    for (u32 page = 0; page < 3; ++page) ExpectPage(dev[s].at({0, page}), ListData(bad[s]));
    ExpectPage(dev[s].at({0, 3}), StatusData(static_cast<u32>(bad[s].size())));
    EXPECT_EQ(dev[s].at({0, 4}), h.ImagePage(0, 4));
  }
  // The Part's worked bytes.
  const Bytes& empty = dev[0].at({0, 0});
  EXPECT_EQ(Bytes(empty.begin(), empty.begin() + 8),
            (Bytes{0xBA, 0xDD, 0xB1, 0x0C, 0x00, 0x00, 0x34, 0xF7}));
  const Bytes ff_parity = {0x10, 0xAE, 0xD1, 0xF6, 0x12, 0x6C, 0x65,
                           0x3D, 0x68, 0x86, 0x1A, 0xDB, 0x4A};
  for (u32 i = 1; i < 4; ++i)
    EXPECT_EQ(Bytes(empty.begin() + 2048 + 4 + 14 * i, empty.begin() + 2048 + 17 + 14 * i),
              ff_parity);
  const Bytes& one = dev[1].at({0, 1});
  EXPECT_EQ(Bytes(one.begin(), one.begin() + 10),
            (Bytes{0xBA, 0xDD, 0xB1, 0x0C, 0x00, 0x01, 0x00, 0x05, 0xBE, 0x32}));
  const Bytes& status = dev[0].at({0, 3});
  EXPECT_EQ(status[2020], 0xB8);
  EXPECT_EQ(status[2021], 0x1F);
}

TEST(MpfBtssScheme, AListLongerThanThePageFailsItsSocket) {
  Geometry g = kGeo;
  g.dev_blocks = g.img_blocks = 2048;
  g.max_bad = 1100;
  SchemeHarness h(g);
  SetPartitions(h, {{1, 2047, 900}});
  h.Create(kBtss);
  const std::vector<u32> most = partcases::Range(1000, 2019);  // 1020: the page's last entry
  std::vector<u32> over = most;
  over.push_back(2020);
  EXPECT_FALSE(h.Scan({{most, over, {}, {}}}));
  EXPECT_EQ(h.host().log().back(),
            "Too many bad blocks for the block 0 list page on DUT3: 1021, at "
            "most 1020 \n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  const auto& x = h.as<BBMgr_MPF_BTTS>();
  const Bytes full(x.ListPage(0), x.ListPage(0) + 2048);
  EXPECT_EQ(full, ListData(most));
  EXPECT_EQ(Bytes(x.ListPage(1), x.ListPage(1) + 2112), Bytes(2112, 0xFF));
  // The host's stop answer is returned.
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{}, over, {}, {}}}));
}

TEST(MpfBtssScheme, Refusals) {
  struct Case {
    const char* what;
    Geometry geo;
    std::vector<Part> parts;
    u32 work_space;
    const char* clear;
    u32 number;
    std::string text;
  };
  Geometry small = kGeo;
  small.main_words = 512;
  small.spare_words = 16;
  const std::string geometry_text =
      "Page Size is not supported: the block 0 pages need 2048 data and 64 spare bytes, the "
      "device has 512 and 16";
  const std::vector<Case> cases = {
      {"work space one byte short", kGeo, kParts, 16895, nullptr, 545,
       "Work Space not large enough, check Database !!!"},
      {"another page geometry", small, kParts, 16896, nullptr, 553, geometry_text},
      {"attribute missing", kGeo, kParts, 16896, "QMP Partition 9 Attribute", 553,
       "Missing parameter: QMP Partition 9 Attribute"},
      {"end past the device",
       kGeo,
       {{4, 65, 12}},
       16896,
       nullptr,
       553,
       "Partition End Address exceeds device size."},
      {"start past the device",
       kGeo,
       {{65, 64, 0}},
       16896,
       nullptr,
       553,
       "Partition Start Address is invalid value."},
      {"data past the device",
       kGeo,
       {{60, 64, 5}},
       16896,
       nullptr,
       553,
       "Partition Length is invalid value."},
      // A Length above its window would leave data blocks past End without a block.
      {"length above the window",
       kGeo,
       {{4, 9, 7}},
       16896,
       nullptr,
       553,
       "QMP Partition 1 Length exceeds the 6 blocks of its partition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.geo);
    SetPartitions(h, c.parts);
    h.host().set_work_space_size(c.work_space);
    if (c.clear) h.host().clear_param(c.clear);
    h.ExpectError([&] { h.Create(kBtss); }, c.number, c.text);
  }
}

}  // namespace
