// The i.MX27 flash-table scheme: the two table blocks among the last four, the table pages
// byte for byte with their Hamming codes from a reference of the parity definition, the table
// area check, the pre-programmed blocks, the read-back of main and mirror copies with the debug
// level's effect on a table block its own table marks bad.
#include "bbm/schemes/BBMgr_GMPF_NFC_IMX27_BBT.h"

#include <gtest/gtest.h>

#include "bbm/ecc/ecc_reference.h"
#include "flash_bbt_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using flashbbt::Bytes;
using imxcases::kD;
using imxcases::kGeo;
using imxcases::kNone;
using imxcases::Part;

constexpr u32 kId = 270;
// Data partitions 0-99 and 100-123; the last four blocks are the table area.
const std::vector<Part> kParts = {{0, 99, 90}, {100, 123, 20}};

BBMgr_GMPF_NFC_IMX27_BBT& Create(SchemeHarness& h, const std::vector<Part>& parts = kParts) {
  imxcases::SetParts(h, parts);
  return static_cast<BBMgr_GMPF_NFC_IMX27_BBT&>(h.Create(kId));
}

// The format's page: table bytes from 0, the header at h, the two codes from the reference.
Bytes WantPage(u32 bytes, u32 h, bool mirror, const std::vector<u32>& bad) {
  Bytes p = flashbbt::Page(bytes, h, mirror, bad);
  p[h + 5] = 0xFF;
  const u32 e = ecc_ref::mx31_code(Bytes(p.begin(), p.begin() + 512));
  const u32 f = ecc_ref::mx31_code(Bytes(p.begin() + h, p.begin() + h + 3));
  const Bytes codes = {static_cast<u8>(e), static_cast<u8>(e >> 8), static_cast<u8>(e >> 16),
                       static_cast<u8>(f), static_cast<u8>(f >> 8)};
  std::copy(codes.begin(), codes.end(), p.begin() + h + 6);
  return p;
}

TEST(GmpfNfcImx27Bbt, TableBlocksAmongTheLastFour) {
  const std::vector<u32> below = imxcases::WalkedMap(kD, kParts, {});
  const struct {
    std::vector<u32> bad;
    u32 main, mirror;
    bool fails;
  } kCases[] = {
      {{}, 127, 126, false},
      {{127}, 126, 125, false},
      {{126, 127}, 125, 124, false},
      {{125, 126, 127}, 124, 126, true},  // one found: the mirror keeps its own block
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bad));
    SchemeHarness h(kGeo);
    Create(h);
    SocketLists bad, map;
    for (u32 s = 0; s < 4; ++s) map[s] = below;
    bad[2] = c.bad;
    map[2][127] = c.main;
    map[2][126] = c.mirror;
    h.ExpectLayout({bad, map});
    EXPECT_EQ(h.host().log_contains("Too many bad (3) blocks in BBTs reserved blocks on DUT2"),
              c.fails);
    const std::vector<host::SocketFailRecord> fails =
        c.fails ? std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 4, 3, 0x5555}}
                : std::vector<host::SocketFailRecord>{};
    EXPECT_EQ(h.host().socket_fails(), fails);
  }
  SchemeHarness h(kGeo);
  Create(h);
  ASSERT_FALSE(h.Scan({}));
  EXPECT_TRUE(
      h.host().log_contains("SKT:4 BBT[0] mapped 127 --> 127, BBT[1] mapped 126 --> 126\n"));
  // The selection: every partition's Length blocks, then the two table blocks.
  std::vector<std::string> want;
  for (u32 b = 0; b < kD; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  for (u32 b = 0; b < 90; ++b) want.push_back("1:" + std::to_string(b) + ":1");
  for (u32 b = 100; b < 120; ++b) want.push_back("1:" + std::to_string(b) + ":1");
  want.insert(want.end(), {"1:127:1", "1:126:1", "done"});
  EXPECT_EQ(h.BlockSelectLog(), want);
  // Both table blocks are programmed first, in a pass of their own.
  u32 phys[4];
  EXPECT_EQ(h.scheme().GetPreProgBlock(0, phys), 127u);
  EXPECT_EQ(h.scheme().GetPreProgBlock(1, phys), 126u);
  EXPECT_TRUE(h.host().log_contains("GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # 126 "));
}

TEST(GmpfNfcImx27Bbt, TablePagesByteForByte) {
  SchemeHarness h(kGeo);
  Create(h);
  const SocketLists bad = {{{}, {3}, {127}, {5, 101, 126}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const u32 main = h.Translation()[s][127], mirror = h.Translation()[s][126];
    EXPECT_EQ(dev[s].at({main, 0}), WantPage(2112, 512, false, bad[s]));
    EXPECT_EQ(dev[s].at({mirror, 0}), WantPage(2112, 512, true, bad[s]));
    // The other pages of the table blocks are not programmed.
    EXPECT_EQ(dev[s].count({main, 1}), 0u);
  }
  // The format's worked values on a device of 2048 blocks.
  const bbmtest::Geometry& g = flashbbt::k2048Blocks;
  const struct {
    std::vector<u32> bad;
    bool mirror;
    Bytes bytes512;  // page bytes 512 .. 522
  } kCases[] = {
      {{}, false, {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x01}},
      {{}, true, {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0C, 0x03}},
      {{3}, false, {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF, 0xFC, 0xAA, 0x01}},
      {{3, 2047}, false, {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x01}},
  };
  for (const auto& c : kCases) {
    SchemeHarness big(g);
    Create(big, {{0, 2043, 10}});
    ASSERT_FALSE(big.Scan({{c.bad, {}, {}, {}}}));
    const Bytes page = flashbbt::TablePage(big, c.mirror ? 2046 : 2047, 2112);
    EXPECT_EQ(flashbbt::Slice(page, 512, 11), c.bytes512);
    EXPECT_EQ(page, WantPage(2112, 512, c.mirror, c.bad));
  }
  // A 16-bit bus: h is a quarter of the main words, the pairs are exchanged before the codes.
  bbmtest::Geometry g16 = kGeo;
  g16.main_words = 1024, g16.spare_words = 32, g16.bus_width = 16;
  SchemeHarness w(g16);
  Create(w);
  ASSERT_FALSE(w.Scan({{{5}, {}, {}, {}}}));
  Bytes want = flashbbt::Swapped(flashbbt::Page(2112, 256, false, {5}));
  const u32 e = ecc_ref::mx31_code(Bytes(want.begin(), want.begin() + 512));
  const u32 f = ecc_ref::mx31_code(Bytes(want.begin() + 256, want.begin() + 259));
  want[262] = static_cast<u8>(e), want[263] = static_cast<u8>(e >> 8);
  want[264] = static_cast<u8>(e >> 16), want[265] = static_cast<u8>(f);
  want[266] = static_cast<u8>(f >> 8);
  EXPECT_EQ(flashbbt::TablePage(w, kD - 1, 2112), want);
}

TEST(GmpfNfcImx27Bbt, TablesReadBack) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 2);
  h.host().set_param("Debug Messages in Eventlog", 2);
  Create(h);
  const SocketLists bad = {{{}, {5, 40}, {127}, {3, 101, 126}}};
  ASSERT_FALSE(h.PowerUp({}, bad));
  const auto dev = h.Program();
  h.scheme().NewDevicesNotify();
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), bad);
  EXPECT_TRUE(h.host().log_contains("BB-Signature found in device: 2  block: 126  index: 2"));

  // Only a mirror: recognised. A mirror after the socket's main copy: passed over.
  bbmtest::Devices pages = dev;
  pages[0].erase({127, 0});
  Bytes later = dev[1].at({127, 0});
  later[0] = 0x00;  // the main copy read first marks blocks 0 .. 3
  pages[1][{124, 0}] = later;
  pages[1][{125, 0}] = WantPage(2112, 512, true, {60});
  h.scheme().NewDevicesNotify();
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(pages);
  auto info = h.BadBlockInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ((*info)[0], std::vector<u32>{});
  EXPECT_EQ((*info)[1], (std::vector<u32>{0, 1, 2, 3, 5, 40}));
  EXPECT_TRUE(h.host().socket_fails().empty());

  // The scan ends as soon as every active socket has shown a table.
  h.scheme().NewDevicesNotify();
  h.scheme().BB_InitialHandleBBMark();
  bbmtest::Devices early = dev;
  for (u32 s = 0; s < 4; ++s) early[s][{124, 0}] = dev[s].at({h.Translation()[s][127], 0});
  EXPECT_EQ(h.TableScan(early).size(), 1u);
}

TEST(GmpfNfcImx27Bbt, DebugLevelDecidesOnATableBlockMarkedBad) {
  const struct {
    u32 level;
    std::vector<std::string> selects;
    const char* line;
  } kCases[] = {
      {0, {}, nullptr},
      {1, {"0:127:0", "1:127:0", "done"}, "Disabling Erase & Program for BBTABLE block."},
      {2, {"0:127:1", "1:127:1", "done"}, "Enabling Erase & Program for BBTABLE block."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.level);
    SchemeHarness h(kGeo);
    h.host().set_param("Debug Messages in Eventlog", c.level);
    Create(h);
    h.SetActiveSockets(0x1);
    bbmtest::Devices one;
    one[0][{127, 0}] = WantPage(2112, 512, false, {126, 127});
    const std::size_t before = h.BlockSelectLog().size();
    h.scheme().BB_InitialHandleBBMark();
    h.TableScan(one);
    EXPECT_EQ(
        std::vector<std::string>(h.BlockSelectLog().begin() + before, h.BlockSelectLog().end()),
        c.selects);
    if (c.line) {
      EXPECT_TRUE(h.host().log_contains(std::string("BBmark found: s:4 b:127 i:3, ") + c.line));
    }
    EXPECT_EQ(h.BadBlockInfo(), (SocketLists{{{126}, {}, {}, {}}}));
  }
}

TEST(GmpfNfcImx27Bbt, RefusedSettings) {
  const struct {
    std::vector<Part> parts;
    std::string text;
  } kCases[] = {
      {{{0, 99, 90}, {100, 124, 10}}, "There are no enough blocks for BBTs."},
      {{{0, 99, 10}, {99, 123, 4}}, "Partition overlap."},
      {{{0, 99, 10}, {kNone, kNone, 0}, {110, 120, 4}}, "Partition overlap."},
      {{{50, 40, 1}}, "Partition Start address exceeds end address."},
      {{{0, 129, 1}}, "Partition End Address exceeds device size."},
      // Blocks past End would stay selected with no good block of the window to go to.
      {{{0, 99, 90}, {100, 123, 30}}, "Partition length exceeds partition size."},
      {{{0, 99, 101}}, "Partition length exceeds partition size."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(kGeo);
    imxcases::SetParts(h, c.parts);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  // Ending at D - 5 passes, Lengths filling their windows pass, no entry used passes.
  for (const std::vector<Part>& ok :
       {std::vector<Part>{{0, 99, 100}, {100, 123, 24}}, std::vector<Part>{}}) {
    SchemeHarness h(kGeo);
    Create(h, ok);
    EXPECT_FALSE(h.Scan({}));
  }
  // A table larger than the bytes before the header.
  SchemeHarness huge(
      {.dev_blocks = 2052, .img_blocks = 2052, .main_words = 2048, .spare_words = 64});
  imxcases::SetParts(huge, {{0, 2047, 10}});
  huge.ExpectError([&] { huge.Create(kId); }, 553,
                   "The bad block table holds 2048 blocks; the device has 2052");
}

}  // namespace
