// RBALGE14: the table in block 0, image blocks one block up, replacements from the top of the
// reserve at block 960, the table page's little-endian content spread over 528-byte sectors with
// their Reed-Solomon codes, the scheme's own list checks and the last image block's home.
#include "bbm/schemes/BBMgr_RBA_LGE14.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bbm/ecc/rs10_sector.h"
#include "rba_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using rbacases::Bytes;
using rbacases::Rows;

constexpr u32 kLge14 = 277;
// 2048-byte main areas: four 528-byte sectors a page.
const Geometry kDevice{.dev_blocks = 1024,
                       .img_blocks = 1024,
                       .pages_per_block = 2,
                       .max_bad = 80,
                       .main_words = 2048,
                       .spare_words = 64};

// The sector code written out: the symbols of the data and six spare bytes, pair-exchanged,
// through the textbook shift register over GF(2^10), packed as five 16-bit words.
Bytes SectorCode(const u8* sector) {
  const ecc_ref::Field f{10, 0x409};
  std::vector<u32> sym;
  for (u32 i = 0; i < 518; i += 2) {
    sym.push_back(sector[i + 1]);
    sym.push_back(sector[i]);
  }
  const std::vector<u32> r = ecc_ref::rs_parity(f, sym, 8);
  std::vector<u8> bits;
  for (int p = 7; p >= 0; --p)
    for (int b = 9; b >= 0; --b) bits.push_back(static_cast<u8>((r[p] >> b) & 1));
  Bytes out;
  for (u32 q = 0; q < 5; ++q) {
    u32 w = 0;
    for (u32 b = 0; b < 16; ++b) w = w << 1 | bits[16 * q + b];
    out.push_back(static_cast<u8>(w));
    out.push_back(static_cast<u8>(w >> 8));
  }
  return out;
}

// A page of four sectors whose data parts carry `content`, spare 0xFF but for each code.
Bytes SectorPage(const Bytes& content) {
  Bytes p(2112, 0x00);
  for (u32 i = 0; i < 4; ++i) {
    u8* sector = p.data() + 528 * i;
    for (u32 j = 0; j < 512 && 512 * i + j < content.size(); ++j) sector[j] = content[512 * i + j];
    std::fill(sector + 512, sector + 528, 0xFF);
    const Bytes code = SectorCode(sector);
    std::copy(code.begin(), code.end(), sector + 518);
  }
  return p;
}

TEST(RbaLge14Scheme, InitializeSelectsTheTableBlockAndDeselectsTheReserve) {
  SchemeHarness h(kDevice);
  h.Create(kLge14);
  auto& x = h.as<BBMgrRBALGE14>();
  EXPECT_EQ(h.host().log()[1], "Device Total Blocks=1024, Reserved Area Blocks = 64");
  EXPECT_EQ(h.host().log()[2], "User Block Start=1");
  EXPECT_EQ(x.m_blk_bad_max, 64u);
  EXPECT_EQ(x.NumBlocksProgGet(), 960u);
  std::vector<std::string> sel{"1:0:1", "done"};
  for (u32 b = 960; b < 1024; ++b) sel.push_back("1:" + std::to_string(b) + ":0");
  sel.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), sel);
}

TEST(RbaLge14Scheme, LayoutAndTablePages) {
  SchemeHarness h(kDevice);
  h.Create(kLge14);
  // Logical m on block m + 1 (block 1 is not programmed), logical 959 on block 960.
  const SocketLists bad = {{{}, {5}, {5, 1023, 2}, {}}};
  SocketLists map;
  map[0] = rbacases::Map(960, {{0, 0}}, 1);
  map[1] = rbacases::Map(960, {{0, 0}, {4, 1023}}, 1);
  map[2] = rbacases::Map(960, {{0, 0}, {1, 1022}, {4, 1021}}, 1);
  map[3] = map[0];
  h.ExpectLayout({bad, map, Layout::kTranslates});
  const auto dev = h.Program();
  const Bytes none = rbacases::Table(0x8192A5A6, 0, 1023, {}, 0, false);
  EXPECT_EQ(Bytes(none.begin(), none.end()),
            (Bytes{0xA6, 0xA5, 0x92, 0x81, 0, 0, 0, 0, 0xFF, 0x03, 0, 0}));
  EXPECT_EQ(dev[0].at({0, 0}), SectorPage(none));
  // Bad block 5: replacement 1023, count 1, next 1022.
  EXPECT_EQ(dev[1].at({0, 0}),
            SectorPage(rbacases::Table(0x8192A5A6, 1, 1022, {{5, 1023}}, 1, false)));
  // A bad reserved block is passed over and counted.
  EXPECT_EQ(dev[2].at({0, 0}),
            SectorPage(rbacases::Table(0x8192A5A6, 3, 1020, {{2, 1022}, {5, 1021}}, 3, false)));
  // Every other page of block 0 is the blank page.
  const Bytes blank = SectorPage({});
  EXPECT_EQ(Bytes(blank.begin() + 518, blank.begin() + 528),
            (Bytes{0x83, 0x5D, 0x1B, 0xFB, 0xF9, 0xE3, 0xC5, 0x0A, 0xD1, 0xCA}));
  EXPECT_EQ(dev[3].at({0, 1}), blank);
  EXPECT_FALSE(dev[0].count({1, 0}));
}

TEST(RbaLge14Scheme, ListChecksAndSocketFailures) {
  SchemeHarness h(kDevice);
  h.host().set_param("Required good block area: Start block", 10);
  h.host().set_param("Required good block area: Number of blocks", 5);
  h.Create(kLge14);
  auto& x = h.as<BBMgrRBALGE14>();
  // Block 0 is left to the mapping; a required-area block fails the socket first.
  SocketLists bad;
  bad[0] = {0, 12};
  h.host().clear_log();
  EXPECT_FALSE(h.Scan(bad));
  const std::vector<std::string> tail(h.host().log().end() - 2, h.host().log().end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Bad block in Required good block area on Skt4",
                                            "0 block is bad block on DUT4 \n"}));
  // When the host stops at the first failure nothing is mapped.
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan(bad));
  EXPECT_EQ(x.m_stBadBlkInfo[0].dwBadBlkCnt, 2u);  // the earlier run's values
  h.host().socket_fail_policy = nullptr;

  // The reserve handed out down to block 960, which the last image block lies on: the socket
  // fails and that block is not programmed; likewise when block 960 is bad.
  SocketLists full;
  for (u32 b = 100; b < 164; ++b) full[1].push_back(b);
  full[2] = {960};
  h.host().clear_log();
  h.host().clear_socket_fails();
  EXPECT_FALSE(h.Scan(full));
  const auto& log = h.host().log();
  EXPECT_NE(std::find(log.begin(), log.end(), "To many bad blocks on Skt3, need:65 blocks"),
            log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Block 960 of image block 959 is bad on DUT2 \n"),
            log.end());
  EXPECT_EQ(h.host().socket_fails().size(), 2u);
  const auto t = h.Translation();
  EXPECT_EQ(t[1][959], 0xFFFFFFFFu);
  EXPECT_EQ(t[2][959], 0xFFFFFFFFu);
  EXPECT_EQ(t[0][959], 960u);
}

TEST(RbaLge14Scheme, Errors) {
  // 64 rows need 524 bytes: a page of one sector holds 512.
  rbacases::ExpectInitErrors(
      kLge14, {{{.dev_blocks = 960, .img_blocks = 960}, rbacases::TooSmall(960, 960)},
               {{.dev_blocks = 1024, .img_blocks = 1024, .max_bad = 64},
                rbacases::PageTooSmall(512, 16, 64)},
               {rbacases::With(kDevice, 1025, 80, 64), "Image blks exceed device blks"}});
  // Logical 959 lies on block 960: the image area holds 960 blocks.
  rbacases::ExpectImageArea(kLge14, kDevice, 960);
}

}  // namespace
