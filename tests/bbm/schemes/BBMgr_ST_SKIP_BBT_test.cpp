// The ST skip scheme: the skip walk with the mirror and main tables on each socket's two
// highest good blocks, the bitmap page (parity by long division) and the signature pages
// against the product's bytes, the last-four check, a socket whose data reaches its tables,
// the read-back of the main table (also on a 16-bit bus), the host's answer for mixed devices
// and the refused devices.
#include "bbm/schemes/BBMgr_ST_SKIP_BBT.h"

#include <gtest/gtest.h>

#include <set>

#include "fresh_device_cases.h"
#include "sg_bbt_v2_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using host::SocketFailRecord;
using sgv2cases::Bytes;

constexpr u32 kId = 285;

bbmtest::Geometry Geo(u32 d, u32 reserve = 8, u8 bus = 8) {
  return sgv2cases::Geo(d, 4, reserve, bus);
}

// Per socket: logical 0 .. D - R - 1 skip from block 0, D - R the mirror (next good block below
// the main), D - R + 1 the main table (highest good block).
std::vector<u32> Map(u32 d, u32 reserve, const std::vector<u32>& bad) {
  const std::set<u32> is_bad(bad.begin(), bad.end());
  std::vector<u32> map;
  for (u32 p = 0; map.size() < d - reserve; ++p)
    if (!is_bad.count(p)) map.push_back(p);
  u32 main = d - 1;
  while (is_bad.count(main)) --main;
  u32 mirror = main - 1;
  while (is_bad.count(mirror)) --mirror;
  map.push_back(mirror);
  map.push_back(main);
  return map;
}

Bytes Hex(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }

// The signature pages as the product has them.
Bytes Signature(bool main) {
  Bytes p(2112, 0xFF);
  const Bytes tag = main ? Hex({0x42, 0x62, 0x74, 0x30}) : Hex({0x31, 0x74, 0x62, 0x42});
  std::copy(tag.begin(), tag.end(), p.begin());
  p[4] = 0x01;
  std::fill(p.begin() + 8, p.begin() + 16, 0x10);
  std::fill(p.begin() + 16, p.begin() + 20, 0x20);
  const std::string text = "STMicroelectronics U-Boot (stm24_0120)";
  std::copy(text.begin(), text.end(), p.begin() + 20);
  p[58] = 0x00;
  const Bytes first = main ? Hex({0x00, 0x72, 0xDB, 0x19, 0x57, 0xC4, 0x5A, 0xEA, 0x2C, 0x4A, 0x2D,
                                  0x64, 0xF0, 0x28, 0xFA, 0xB5, 0x1E, 0x24, 0x90, 0xB6, 0x57, 0x51,
                                  0xF8, 0xDF, 0x42, 0x90, 0x1A, 0xBB, 0x5D, 0x55, 0xAB, 0x59})
                           : Hex({0x71, 0xDF, 0x01, 0x22, 0xB0, 0xE5, 0x80, 0x95, 0x65, 0x7B, 0x4A,
                                  0x5A, 0xA8, 0x9D, 0x02, 0x53, 0xDD, 0x5A, 0xAF, 0x70, 0xC3, 0xA5,
                                  0x35, 0x3D, 0x76, 0x12, 0x17, 0x07, 0x28, 0x04, 0xCD, 0x05});
  const Bytes second = Hex({0x4E, 0x58, 0x0C, 0x7D, 0x69, 0x8F, 0x04, 0x46, 0x3C, 0x7C, 0xC2,
                            0x8E, 0x2A, 0x3E, 0xE1, 0xBA, 0xEF, 0x92, 0xDD, 0xEC, 0xE5, 0x65,
                            0x8C, 0xC8, 0x8E, 0xF1, 0x65, 0xC0, 0x03, 0x33, 0xD9, 0x30});
  std::copy(first.begin(), first.end(), p.begin() + 1024);
  std::copy(second.begin(), second.end(), p.begin() + 2080);
  return p;
}

Bytes Swapped(Bytes p) {
  for (std::size_t i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
  return p;
}

TEST(StSkipBbt, SkipWalkAndTheTwoTablesOnTheTopGoodBlocks) {
  // Bad D - 1 and D - 3: main on D - 2, mirror on D - 4, no last-four message.
  const std::vector<SocketLists> cases = {bbmtest::Same({}),
                                          {{{5, 63}, {61, 63}, {1, 2, 30}, {20, 62}}}};
  for (const auto& bad : cases) {
    SchemeHarness h(Geo(64));
    h.Create(kId);
    EXPECT_EQ(h.scheme().NumBlocksProgGet(), 58u);
    SocketLists maps;
    for (u32 s = 0; s < 4; ++s) maps[s] = Map(64, 8, bad[s]);
    h.ExpectLayout({bad, maps});
    EXPECT_TRUE(h.host().socket_fails().empty());
    // Only page 0 and the last page of a table block are written; the main table is the
    // pre-programmed block.
    const auto dev = h.Program();
    for (u32 s = 0; s < 4; ++s)
      for (u32 blk : {maps[s][56], maps[s][57]})
        for (u32 p : {1u, 2u}) EXPECT_EQ(dev[s].count({blk, p}), 0u) << s << " " << blk;
    ASSERT_EQ(h.PreProgrammed().size(), 1u);
    EXPECT_EQ(h.PreProgrammed()[0].block, 57u);
    EXPECT_TRUE(h.host().log_contains("PreProgram (BB-table) Block # 63 "));
  }
  EXPECT_EQ(Map(64, 8, {61, 63})[57], 62u);
  EXPECT_EQ(Map(64, 8, {61, 63})[56], 60u);
}

TEST(StSkipBbt, MainTablePreProgrammedPastAShortImage) {
  // An image of 20 blocks: the main table (logical 57) lies past it and is still written; the
  // mirror, past NumBlocksProgGet, is not.
  bbmtest::Geometry g = Geo(64);
  g.img_blocks = 20;
  SchemeHarness h(g);
  h.Create(kId);
  ASSERT_FALSE(h.Scan(bbmtest::Same({4})));
  const auto dev = h.Program();
  ASSERT_EQ(h.PreProgrammed().size(), 1u);
  EXPECT_FALSE(h.PreProgrammed()[0].from_image);
  EXPECT_EQ(dev[0].at({63, 0}), sgv2cases::Coded(sgv2cases::Bitmap({4})));
  EXPECT_EQ(dev[0].at({63, 3}), Signature(true));
  EXPECT_EQ(dev[0].count({62, 0}), 0u);
}

TEST(StSkipBbt, BitmapAndSignaturePagesByteForByte) {
  constexpr u32 kD = 1024;
  SchemeHarness h(Geo(kD, 20));
  h.Create(kId);
  EXPECT_EQ(h.scheme().NumBlocksProgGet(), 1006u);
  const SocketLists bad = {{{}, {5, 1023}, {100, 1022}, {7, 1000, 1021}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const auto map = Map(kD, 20, bad[s]);
    for (u32 logical : {1004u, 1005u}) {
      const u32 blk = map[logical];
      EXPECT_EQ(dev[s].at({blk, 0}), sgv2cases::Coded(sgv2cases::Bitmap(bad[s])));
      EXPECT_EQ(dev[s].at({blk, 3}), Signature(logical == 1005));
    }
  }
  // Blocks 5 and 1023 bad: byte 1 0xF3, byte 255 0x3F, the tables on 1022 and 1021, and the
  // product's first parity field.
  const Bytes& page = dev[1].at({1022, 0});
  EXPECT_EQ(page[1], 0xF3);
  EXPECT_EQ(page[255], 0x3F);
  EXPECT_EQ(Bytes(page.begin() + 1024, page.begin() + 1056),
            Hex({0x65, 0x43, 0x25, 0xB2, 0xA2, 0xD6, 0x25, 0xC1, 0xB5, 0x38, 0xDE,
                 0x99, 0xAB, 0x66, 0x1C, 0x3C, 0x1F, 0x98, 0x67, 0xDF, 0x9D, 0xA9,
                 0x3D, 0x94, 0x4E, 0x5E, 0xCE, 0x35, 0x2C, 0x9A, 0xA4, 0x0F}));
  EXPECT_EQ(dev[1].count({1021, 0}), 1u);
}

TEST(StSkipBbt, LastFourBlocksAndDataReachingTheTables) {
  // Three of the last four bad: the message and status 6; a stop answer skips the mapping.
  for (bool answer : {true, false}) {
    SchemeHarness h(Geo(64));
    h.Create(kId);
    h.host().socket_fail_answer = answer;
    EXPECT_EQ(h.Scan({{{}, {}, {60, 62, 63}, {}}}), !answer);
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 4, 0, 1}}));
    EXPECT_TRUE(h.host().log_contains(
        "Can't find the block for bad block table in the last 4 blocks on SKT 2. \n"));
  }
  // A reserve of two: one bad block pushes the image's last block onto the mirror's place.
  SchemeHarness h(Geo(64, 2));
  h.Create(kId);
  EXPECT_FALSE(h.Scan({{{}, {10}, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains("The BBT blocks of SKT3 meet its data blocks"));
}

TEST(StSkipBbt, MainTableReadBack) {
  constexpr u32 kD = 64;
  SchemeHarness h(Geo(kD));
  h.Create(kId);
  EXPECT_EQ(h.TableScan({}), (std::vector<bbmtest::TableRead>{{0, 63, 0},
                                                              {1, 63, 3},
                                                              {2, 62, 0},
                                                              {3, 62, 3},
                                                              {4, 61, 0},
                                                              {5, 61, 3},
                                                              {6, 60, 0},
                                                              {7, 60, 3}}));
  const SocketLists bad = {{{5}, {6, 63}, {9}, {20}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  // Every socket has its main table among the last four blocks (socket 1 on block 62).
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), bad);
  // A socket whose only table is a mirror is new: mixed devices hand over nothing, and the
  // re-programmed ones are reported with operation 3.
  bbmtest::Devices mixed = dev;
  mixed[2].erase({63, 3});
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(mixed);
  EXPECT_FALSE(h.BadBlockInfo().has_value());
  EXPECT_TRUE(h.host().log_contains("BYTE 11 will to disable re-program ones\n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<SocketFailRecord>{{AlgorithmTypes::DEV_OP_PROGRAM, 11, 0, 1}}));
  // All new: nothing, and no status.
  h.host().clear_socket_fails();
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan({});
  EXPECT_FALSE(h.BadBlockInfo().has_value());
  EXPECT_TRUE(h.host().socket_fails().empty());

  // 4100 blocks: the bitmap's second sector is read behind the first parity.
  SchemeHarness big(Geo(4100));
  big.Create(kId);
  const SocketLists far = {{{4097}, {1, 4098}, {}, {4090}}};
  bbmtest::Devices tables;
  for (u32 s = 0; s < 4; ++s) {
    tables[s][{4099, 0}] = sgv2cases::Coded(sgv2cases::Bitmap(far[s]));
    tables[s][{4099, 3}] = Signature(true);
  }
  big.scheme().BB_InitialHandleBBMark();
  big.TableScan(tables);
  EXPECT_EQ(big.BadBlockInfo(), far);
}

// A device without its main table among devices with one: the re-programmed sockets are failed
// for programming and the power-up goes on from the factory marks unless the host asks to stop.
TEST(StSkipBbt, StopAnswerForMixedDevicesFailsPowerUp) {
  SchemeHarness h(Geo(64));
  h.host().set_param("bad block detection", 2);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{5}, {6, 63}, {9}, {20}}}));
  const bbmtest::Devices dev = h.Program();
  bbmtest::Devices mixed = dev;
  mixed[2].clear();
  freshcases::ExpectStopAnswerDecidesPowerUp(h, mixed, dev,
                                             {{AlgorithmTypes::DEV_OP_PROGRAM, 0xB, 0, 1}});
}

TEST(StSkipBbt, SixteenBitBusPairsExchangedAndReadBack) {
  SchemeHarness h(Geo(64, 8, 16));
  h.Create(kId);
  const SocketLists bad = {{{}, {3, 63}, {}, {40}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({63, 3}), Swapped(Signature(true)));
  EXPECT_EQ(dev[1].at({61, 3}), Swapped(Signature(false)));
  EXPECT_EQ(dev[3].at({63, 0}), Swapped(sgv2cases::Coded(sgv2cases::Bitmap({40}))));
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), bad);
}

TEST(StSkipBbt, RefusedDevices) {
  SchemeHarness small({.dev_blocks = 64, .img_blocks = 64});
  small.ExpectError([&] { small.Create(kId); }, 553, "Page Size is not supported");
  SchemeHarness large(Geo(8196));
  large.ExpectError([&] { large.Create(kId); }, 553,
                    "The bad block table page holds 8192 blocks, the device has 8196");
  SchemeHarness fits(Geo(8192));
  fits.Create(kId);
  for (u32 r : {0u, 1u, 63u}) {
    SchemeHarness reserve(Geo(64, r));
    reserve.ExpectError([&] { reserve.Create(kId); }, 553,
                        "A reserve of " + std::to_string(r) +
                            " blocks leaves no room for the two table blocks on 64");
  }
}

}  // namespace
