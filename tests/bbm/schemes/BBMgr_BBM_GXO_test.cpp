// BBM GXO: the QMP template under the GXO keys with partition IDs, the replaced region mapped
// block by block onto the spare partition, the IPL check and the table page per socket.
#include "bbm/schemes/BBMgr_BBM_GXO.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bbm/ecc/ecc_reference.h"
#include "partition_cases.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::GxoPart;
using partcases::kNone;
using partcases::SetGxo;

constexpr u32 kId = 300;
const bbmtest::Geometry kGeo{.dev_blocks = 400,
                             .img_blocks = 400,
                             .pages_per_block = 2,
                             .max_bad = 16,
                             .main_words = 2048,
                             .spare_words = 64};

// The table partition, the IPL, the start of the replaced region, the partition before the spare
// partition, the spare partition, one more.
const std::vector<GxoPart> kParts = {{0, 3, 2, 0x4D42},      {4, 9, 4, 1},     {10, 99, 50, 0x534F},
                                     {100, 199, 60, 0x524F}, {200, 299, 0, 2}, {300, 399, 20, 3}};

u32 Le(const std::vector<u8>& p, u32 at, u32 n) {
  u32 v = 0;
  for (u32 i = 0; i < n; ++i) v |= u32{p[at + i]} << (8 * i);
  return v;
}

// The table page of a socket as the format gives it, from its BBT and SBT: the header, the two
// tables, the three sums; in the spare area the marker, the size, each chunk's complemented
// Hamming code (independent reference) and the sum.
std::vector<u8> RefPage(const std::vector<u8>& bbt, const std::vector<u16>& sbt) {
  std::vector<u8> p(2112, 0xFF);
  const auto put = [&](u32 at, u32 v, u32 n) {
    for (u32 i = 0; i < n; ++i) p[at + i] = static_cast<u8>(v >> (8 * i));
  };
  const u8 head[4] = {'B', 'B', 'M', 0};
  std::copy(head, head + 4, p.begin());
  put(4, 32, 4);
  put(8, 372, 4);
  put(12, 340, 2);
  put(14, 50, 2);
  put(16, 260, 2);
  put(18, 60, 2);
  std::copy(bbt.begin(), bbt.end(), p.begin() + 32);
  for (u32 i = 0; i < 340; ++i) put(372 + 2 * i, sbt[i], 2);
  u32 sum = 0;
  for (u32 i = 32; i < 372; ++i) sum += p[i];
  put(20, sum, 4);
  sum = 0;
  for (u32 i = 372; i < 1052; ++i) sum += p[i];
  put(24, sum, 4);
  sum = 0;
  for (u32 i = 0; i < 28; ++i) sum += p[i];
  put(28, sum, 4);
  p[2048 + 6] = 0x42;
  p[2048 + 7] = 0x4D;
  p[2048 + 8] = p[2048 + 9] = 0;
  put(2048 + 12, 1052, 4);
  for (u32 c = 0; c < 4; ++c) {
    const auto code = ecc_ref::hamming512_bytes(ecc_ref::hamming_parities(&p[512 * c], 512));
    for (u32 k = 0; k < 3; ++k) p[2048 + 16 * c + 2 + k] = static_cast<u8>(~code[k]);
  }
  sum = 0;
  for (u32 i = 2048; i < 2110; ++i) sum += p[i];
  put(2110, sum & 0xFFFF, 2);
  return p;
}

std::vector<u8> Served(SchemeHarness& h, u32 block, u32 page, u32 s, BadBlockMgr::DATA_MODE_E& m) {
  u8* data[4] = {};
  ImagePageInfo info = h.Window();
  h.scheme().PageDataGet(block, page, m, data, info);
  const u8* d = data[m == BadBlockMgr::common ? 0 : s];
  if (!d) return {};
  return std::vector<u8>(d, d + h.geometry().page_bytes());
}

TEST(GxoScheme, ReplacedRegionTablesAndPages) {
  SchemeHarness h(kGeo);
  SetGxo(h, kParts);
  h.Create(kId);
  // Socket 1: two bad blocks in the region and the spare partition's first block; socket 2: a
  // bad IPL block; socket 3: bad blocks only from 340 on; socket 0 none.
  const bbmtest::SocketLists bad = {{{}, {20, 150, 200}, {5}, {345, 350}}};
  EXPECT_FALSE(h.Scan(bad));
  EXPECT_TRUE(h.host().log_contains("2 socket at least one of blk 27 or 28 is bad!!!\n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  const auto& x = h.as<BBMgr_BBM_GXO>();
  EXPECT_EQ(x.m_bbt_part_idx, 0);
  EXPECT_EQ(x.m_ipl_part_idx, 1);
  EXPECT_EQ(x.m_remap_part_idx, 2);
  EXPECT_EQ(x.m_sbt_part_idx, 4);

  // Socket 1: 20 -> 201 and 150 -> 202 (200 is bad), the rest of the region on its own block.
  std::vector<u8> bbt(340, 0xFF);
  std::vector<u16> sbt(340, 0xFFFF);
  bbt[20] = bbt[150] = 0x01;
  bbt[200] = 0x00;
  sbt[20] = 201;
  sbt[201] = 20;
  sbt[150] = 202;
  sbt[202] = 150;
  sbt[200] = 0;
  EXPECT_EQ(x.m_bbt[1], bbt);
  EXPECT_EQ(x.m_sbt[1], sbt);
  const auto map = h.Translation();
  for (u32 b = 10; b < 200; ++b) {
    const u32 want = b == 20 ? 201 : b == 150 ? 202 : b;
    ASSERT_EQ(map[1][b], want) << b;
  }
  EXPECT_EQ(map[1][300], 300u);  // outside the region: the skip walk
  EXPECT_EQ(map[3][300], 300u);

  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  EXPECT_EQ(Served(h, 0, 0, 1, mode), RefPage(bbt, sbt));
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  const std::vector<u8> fresh = RefPage(std::vector<u8>(340, 0xFF), std::vector<u16>(340, 0xFFFF));
  EXPECT_EQ(Served(h, 3, 0, 3, mode), fresh);  // nothing below 340 on socket 3
  EXPECT_EQ(Le(fresh, 20, 4), 86700u);
  EXPECT_EQ(Le(fresh, 24, 4), 173400u);
  EXPECT_TRUE(Served(h, 0, 1, 1, mode).empty());  // the table partition's other pages: nothing
  EXPECT_EQ(Served(h, 4, 0, 1, mode), h.ImagePage(4, 0));
  EXPECT_EQ(mode, BadBlockMgr::common);

  // Selected: the data of every used partition; the table block's pages go to each socket's
  // table block, strict (no page twice, none into a bad block).
  std::vector<u32> sel;
  for (const GxoPart& p : kParts)
    for (u32 b = p.start; b < p.start + p.size; ++b) sel.push_back(b);
  EXPECT_EQ(partcases::Selected(h, 400), sel);
  const bbmtest::Devices dev = h.Program();
  EXPECT_EQ(dev[1].at({201, 0}), h.ImagePage(20, 0));
  EXPECT_EQ(dev[1].at({1, 0}), RefPage(bbt, sbt));
  EXPECT_EQ(dev[1].count({1, 1}), 0u);
}

TEST(GxoScheme, ReplacementShortagesAndSpecialPartitions) {
  {
    SCOPED_TRACE("a spare partition too small");
    SchemeHarness h(kGeo);
    std::vector<GxoPart> parts = kParts;
    parts[4] = {200, 202, 0, 2};  // blocks 200 and 201 (E itself is not taken)
    SetGxo(h, parts);
    h.Create(kId);
    EXPECT_FALSE(h.Scan({{{}, {11, 12, 13}, {}, {}}}));
    EXPECT_TRUE(
        h.host().log_contains("Fetal error, unable find replacment for block: Dut 1 blk 13 => \n"));
    EXPECT_EQ(
        h.host().socket_fails(),
        (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0xDEAD, 17}}));
    const auto& x = h.as<BBMgr_BBM_GXO>();
    EXPECT_EQ(x.m_bbt[1][13], 0x01);
    EXPECT_EQ(x.m_sbt[1][13], 0xFFFF);
    EXPECT_EQ(h.Translation()[1][11], 200u);
    EXPECT_EQ(h.Translation()[1][12], 201u);
    EXPECT_EQ(h.Translation()[1][13], kNone);  // no block: not programmed
  }
  {
    SCOPED_TRACE("spare partition data on a replacement block");
    // Socket 1's bad block 20 takes block 200, the block of the spare partition's first data
    // block: that data would have no block, so the socket fails as short of blocks. Socket 2's
    // bad block lies outside the region and its spare data keeps its blocks.
    SchemeHarness h(kGeo);
    std::vector<GxoPart> parts = kParts;
    parts[4] = {200, 299, 10, 2};
    SetGxo(h, parts);
    h.Create(kId);
    EXPECT_FALSE(h.Scan({{{}, {20}, {350}, {}}}));
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
    EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 4 on SKT 3 \n"));
    const auto map = h.Translation();
    EXPECT_EQ(map[1][20], 200u);
    EXPECT_EQ(map[1][200], kNone);
    for (u32 s : {0u, 2u}) {
      EXPECT_EQ(map[s][200], 200u) << s;
      EXPECT_EQ(map[s][209], 209u) << s;
    }
  }
  {
    SCOPED_TRACE("the 0x524F partition last");
    SchemeHarness h(kGeo);
    std::vector<GxoPart> parts = kParts;
    parts[3].id = 7;
    while (parts.size() < 15) parts.push_back({kNone, kNone, 0, 0});
    parts.push_back({kNone, kNone, 0, 0x524F});
    SetGxo(h, parts);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "GXO Partition ID: the table, IPL, remap and spare partitions must all be "
                  "defined");
    EXPECT_TRUE(h.host().log_contains("Please Add SBT area\n"));
    EXPECT_TRUE(h.host().log_contains("Error : at least One of partition is incorrect\n"));
  }
  {
    SCOPED_TRACE("end past the device");
    SchemeHarness h(kGeo);
    std::vector<GxoPart> parts = kParts;
    parts[5].end = 401;
    SetGxo(h, parts);
    h.ExpectError([&] { h.Create(kId); }, 553, "Partition End Address exceeds device ID.");
  }
  {
    SCOPED_TRACE("small pages");
    SchemeHarness h({.dev_blocks = 400, .img_blocks = 400, .pages_per_block = 2});
    SetGxo(h, kParts);
    h.ExpectError([&] { h.Create(kId); }, 553, "Page Size is not supported");
  }
}

}  // namespace
