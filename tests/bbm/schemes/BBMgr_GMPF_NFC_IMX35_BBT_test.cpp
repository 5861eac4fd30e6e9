// The i.MX35 table scheme: the maps with the case table of the two table blocks, the main and
// mirror table pages byte for byte with their chunk codes checked by syndromes, "BBT Enabled",
// the table read back by a later power-up, and the refused settings.
#include "bbm/schemes/BBMgr_GMPF_NFC_IMX35_BBT.h"

#include <gtest/gtest.h>

#include <string>

#include "fresh_device_cases.h"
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

constexpr u32 kId = 220;
// Data partitions 0-99 (90 blocks) and 100-123 (20), the table partition 124-127 with its two
// top blocks programmed.
const std::vector<Part> kParts = {{0, 99, 90}, {100, 123, 20}, {124, 127, 2}};

BBMgr_GMPF_NFC_IMX35_BBT& Create(SchemeHarness& h, u32 bbt = 0,
                                 const std::vector<Part>& parts = kParts) {
  imxcases::SetParts(h, parts);
  h.host().set_param("BBT Enabled", bbt);
  return static_cast<BBMgr_GMPF_NFC_IMX35_BBT&>(h.Create(kId));
}

TEST(GmpfNfcImx35Bbt, TheTwoTableBlocksByTheCaseTable) {
  const std::vector<u32> none = imxcases::WalkedMap(kD, {kParts[0], kParts[1]}, {});
  const struct {
    std::vector<u32> bad;
    std::vector<u32> top4;  // image blocks 124 .. 127
    bool fails;
  } kCases[] = {
      {{}, {124, 125, 126, 127}, false},
      {{127}, {124, kNone, 125, 126}, false},
      {{126}, {124, kNone, 125, 127}, false},
      {{126, 127}, {kNone, kNone, 124, 125}, false},
      {{125, 127}, {kNone, kNone, 124, 126}, false},
      {{124, 127}, {kNone, kNone, 125, 126}, false},
      {{125, 126}, {kNone, kNone, 124, 127}, false},
      // Three bad blocks: the table blocks stay where they are, one of them on a bad block.
      {{124, 125, 126}, {kNone, kNone, 126, 127}, true},
      // A bad block above the top pair's pattern: (n 1, A 124) is not listed either.
      {{124}, {kNone, 125, 126, 127}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bad));
    SchemeHarness h(kGeo);
    Create(h);
    SocketLists bad, map;
    for (u32 s = 0; s < 4; ++s) map[s] = none;
    bad[1] = c.bad;
    std::copy(c.top4.begin(), c.top4.end(), map[1].begin() + 124);
    if (c.fails) h.AllowBadTarget("the failed socket is shown with its layout");
    h.ExpectLayout({bad, map});
    const std::vector<host::SocketFailRecord> fails =
        c.fails ? std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 3, 0x4444}}
                : std::vector<host::SocketFailRecord>{};
    EXPECT_EQ(h.host().socket_fails(), fails);
    EXPECT_EQ(h.host().log_contains("Too many bad (3) blocks in partition 2 on DUT3"), c.fails);
    if (c.bad == std::vector<u32>{124}) {
      EXPECT_TRUE(h.host().log_contains("SKT:3, Blocks mapped 124 --> Not used"));
    }
  }
  // Bad blocks below the table partition are skipped as in every other partition.
  SchemeHarness h(kGeo);
  Create(h);
  SocketLists bad, map;
  for (u32 s = 0; s < 4; ++s) map[s] = none;
  bad[2] = {10, 105};
  map[2] = imxcases::WalkedMap(kD, {kParts[0], kParts[1]}, bad[2]);
  h.ExpectLayout({bad, map});
  EXPECT_TRUE(h.host().log_contains("SKT:2, Blocks mapped 10 --> 11"));
  // The selection: the data partitions' Length blocks, the table partition's top two.
  std::vector<std::string> want;
  for (u32 b = 0; b < kD; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  for (u32 b = 0; b < 90; ++b) want.push_back("1:" + std::to_string(b) + ":1");
  for (u32 b = 100; b < 120; ++b) want.push_back("1:" + std::to_string(b) + ":1");
  want.insert(want.end(), {"1:127:1", "1:126:1", "done"});
  const auto& log = h.BlockSelectLog();
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + want.size()), want);
}

// A table partition Length of 3: image block 125 holds data below the table pair. Where it
// stays on a bad block or a moved table block takes its block, it has nowhere to go, and the
// socket fails as one short of blocks instead of passing without it.
TEST(GmpfNfcImx35Bbt, ADataBlockBelowTheTablePairWithoutABlockFailsTheSocket) {
  const std::vector<Part> parts = {kParts[0], kParts[1], {124, 127, 3}};
  const std::vector<u32> none = imxcases::WalkedMap(kD, {kParts[0], kParts[1]}, {});
  const host::SocketFailRecord kShort{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1};
  const host::SocketFailRecord kTooMany{AlgorithmTypes::DEV_OP_MISC, 2, 3, 0x4444};
  const struct {
    std::vector<u32> bad;
    std::vector<u32> top4;  // image blocks 124 .. 127
    std::vector<host::SocketFailRecord> fails;
  } kCases[] = {
      {{}, {124, 125, 126, 127}, {}},
      // Below the data: not programmed, nothing lost.
      {{124}, {kNone, 125, 126, 127}, {}},
      // The table pair moves down onto 125.
      {{127}, {124, kNone, 125, 126}, {kShort}},
      {{126}, {124, kNone, 125, 127}, {kShort}},
      // A pattern the case table does not list: 125 stays on its bad block.
      {{125}, {124, kNone, 126, 127}, {kShort}},
      // A table block on a bad block fails the socket once, for that.
      {{124, 125, 126}, {kNone, kNone, 126, 127}, {kTooMany}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bad));
    SchemeHarness h(kGeo);
    Create(h, 0, parts);
    SocketLists bad, map;
    for (u32 s = 0; s < 4; ++s) map[s] = none;
    bad[1] = c.bad;
    std::copy(c.top4.begin(), c.top4.end(), map[1].begin() + 124);
    if (c.fails == std::vector<host::SocketFailRecord>{kTooMany})
      h.AllowBadTarget("the failed socket is shown with its layout");
    h.ExpectLayout({bad, map});
    EXPECT_EQ(h.host().socket_fails(), c.fails);
    EXPECT_EQ(h.host().log_contains("Not enough blocks in partition 2 on DUT3 \n"),
              c.fails == std::vector<host::SocketFailRecord>{kShort});
  }
  // The host's stop answer ends the power-up.
  SchemeHarness stop(kGeo);
  Create(stop, 0, parts);
  stop.host().socket_fail_answer = false;
  EXPECT_TRUE(stop.Scan({{{}, {127}, {}, {}}}));
}

TEST(GmpfNfcImx35Bbt, MainAndMirrorPagesByteForByte) {
  SchemeHarness h(kGeo);
  Create(h);
  const SocketLists bad = {{{}, {5}, {126}, {10, 127}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  const u32 main_at[4] = {127, 127, 127, 126}, mirror_at[4] = {126, 126, 125, 125};
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    ExpectTablePage(dev[s].at({main_at[s], 0}), false, bad[s]);
    ExpectTablePage(dev[s].at({mirror_at[s], 0}), true, bad[s]);
    // The other pages of the table blocks are the image's.
    EXPECT_EQ(dev[s].at({main_at[s], 1}), h.ImagePage(127, 1));
  }
  // The format's own values.
  const Bytes& main = dev[0].at({127, 0});
  EXPECT_EQ(Bytes(main.begin() + 512, main.begin() + 528),
            (Bytes{0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9,
                   0x62, 0xB7, 0xEB}));
  const Bytes& mirror = dev[0].at({126, 0});
  EXPECT_EQ(Bytes(mirror.begin() + 512, mirror.begin() + 528),
            (Bytes{0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A,
                   0xEB, 0x9B, 0x35}));
  const Bytes& bad5 = dev[1].at({127, 0});
  EXPECT_EQ(bad5[1], 0xF3);
  EXPECT_EQ(Bytes(bad5.begin() + 519, bad5.begin() + 528),
            (Bytes{0xC3, 0xE2, 0xDF, 0x9D, 0x10, 0x65, 0xD1, 0xFD, 0xFB}));
  EXPECT_TRUE(h.host().log_contains("PreProgram (BB-table) Block # 127 "));
  EXPECT_TRUE(h.host().log_contains("SKT:2, Blocks mapped 126 --> 125"));
}

TEST(GmpfNfcImx35Bbt, TableBytesInTheLaterChunksAndOnASixteenBitBus) {
  const bbmtest::Geometry big{.dev_blocks = 4096,
                              .img_blocks = 4096,
                              .pages_per_block = 2,
                              .max_bad = 16,
                              .main_words = 2048,
                              .spare_words = 64};
  const std::vector<Part> parts = {{0, 4091, 4000}, {4092, 4095, 2}};
  SchemeHarness h(big);
  Create(h, 0, parts);
  ASSERT_FALSE(h.Scan({{{2060}, {}, {}, {}}}));
  // The host's sector table ends at 2048 blocks: the page is asked for directly.
  ImagePageInfo info = h.Window();
  u8* data[4] = {};
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  h.scheme().PageDataGet(4095, 0, mode, data, info);
  ASSERT_EQ(mode, BadBlockMgr::per_socket);
  const Bytes page(data[0], data[0] + 2112);
  EXPECT_EQ(page[531], 0xFC);  // table byte 515, in chunk 1
  ExpectTablePage(page, false, {2060});

  bbmtest::Geometry g16 = kGeo;
  g16.main_words = 1024, g16.spare_words = 32, g16.bus_width = 16;
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    SchemeHarness w(g16);
    w.host().set_option(8, keep);  // the host keeps the byte order itself
    Create(w);
    ASSERT_FALSE(w.Scan({{{5}, {}, {}, {}}}));
    Bytes got = w.Program()[0].at({127, 0});
    if (!keep)
      for (std::size_t i = 0; i + 1 < got.size(); i += 2) std::swap(got[i], got[i + 1]);
    ExpectTablePage(got, false, {5});
  }
}

TEST(GmpfNfcImx35Bbt, BbtEnabledLeavesTheTableToTheDevice) {
  SchemeHarness h(kGeo);
  h.host().set_param("Debug Messages in Eventlog", 0);
  const std::vector<Part> parts = {{0, 99, 90}, {100, 127, 28}};
  Create(h, 1, parts);
  EXPECT_TRUE(h.host().log_contains("Bbt-P?:1 dbg:1"));
  SocketLists bad, map;
  for (u32 s = 0; s < 4; ++s) map[s] = imxcases::WalkedMap(kD, parts, {});
  bad[0] = {10};
  map[0] = imxcases::WalkedMap(kD, parts, {10});
  h.ExpectLayout({bad, map});
  // No table page: the table blocks hold the image's data.
  const auto dev = h.Program();
  EXPECT_EQ(dev[1].at({127, 0}), h.ImagePage(127, 0));
  EXPECT_EQ(dev[1].at({126, 0}), h.ImagePage(126, 0));
}

TEST(GmpfNfcImx35Bbt, TableReadBackByTheNextPowerUp) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 2);
  Create(h);
  const SocketLists bad = {{{}, {5, 40}, {126}, {3, 101, 127}}};
  ASSERT_FALSE(h.PowerUp({}, bad));
  const auto dev = h.Program();
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), bad);
  ASSERT_FALSE(h.PowerUp(dev));
  EXPECT_EQ(h.Translation()[3][127], 126u);
  EXPECT_TRUE(h.host().log_contains("BB-Signature found in device: 1  block: 126  index: 2"));
  // A device whose main table marks its own block: level 1 takes the table block out of both
  // lists.
  Bytes own = dev[0].at({127, 0});
  own[127 / 4 + 0] &= 0x3F;
  bbmtest::Devices one;
  one[0][{127, 0}] = own;
  h.SetActiveSockets(0x1);
  const std::size_t before = h.BlockSelectLog().size();
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(one);
  EXPECT_EQ(std::vector<std::string>(h.BlockSelectLog().begin() + before, h.BlockSelectLog().end()),
            (std::vector<std::string>{"0:127:0", "1:127:0", "done"}));
  EXPECT_TRUE(h.host().log_contains(
      "BBmark found: s:4 b:127 i:3 ofst:1f, Disabling Erase & Program for BBTABLE block."));
}

TEST(GmpfNfcImx35Bbt, RefusedSettings) {
  const struct {
    std::vector<Part> parts;
    std::string text;
  } kCases[] = {
      {{{0, 99, 100}, {100, 200, 2}}, "Partition End Address exceeds device size."},
      {{{0, 99, 101}, {100, 127, 2}}, "Partition length exceeds partition size."},
      {{{0, 99, 10}, {99, 127, 2}}, "Partition overlap."},
      {{{50, 40, 1}, {100, 127, 2}}, "Partition Start address exceeds end address."},
      {{{0, 99, 10}, {100, 102, 2}},
       "Partition 1 holds the table blocks and needs at least 4 blocks."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(kGeo);
    imxcases::SetParts(h, c.parts);
    h.host().set_param("BBT Enabled", 0);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  SchemeHarness missing(kGeo);
  imxcases::SetParts(missing, kParts);
  missing.ExpectError([&] { missing.Create(kId); }, 553, "Missing parameter: BBT Enabled");
  SchemeHarness two(kGeo);
  imxcases::SetParts(two, kParts);
  two.host().set_param("BBT Enabled", 2);
  two.ExpectError([&] { two.Create(kId); }, 553, "BBT Enabled = 2 must be 0 or 1");
  SchemeHarness small({.dev_blocks = kD, .img_blocks = kD});
  imxcases::SetParts(small, kParts);
  small.host().set_param("BBT Enabled", 0);
  small.ExpectError([&] { small.Create(kId); }, 553,
                    "The bad block table page needs 2112 bytes; the page has 528");
  SchemeHarness huge(
      {.dev_blocks = 8200, .img_blocks = 8200, .main_words = 2048, .spare_words = 64});
  imxcases::SetParts(huge, {{0, 8199, 8000}});
  huge.host().set_param("BBT Enabled", 0);
  huge.ExpectError([&] { huge.Create(kId); }, 553,
                   "The bad block table holds 8192 blocks; the device has 8200");
  // A used partition whose End is all ones passes the checks and meets the map's assertion.
  SchemeHarness open(kGeo);
  Create(open, 1, {{0, kNone, 10}});
  open.ExpectError([&] { open.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

TEST(GmpfNfcImx35Bbt, StopAnswerToAFreshDeviceFailsThePowerUp) {
  for (const u32 id : {kId, 0x15fu}) {  // and the scheme under its HLSWAP name
    SCOPED_TRACE(id);
    SchemeHarness h(kGeo);
    h.host().set_param("bad block detection", 2);
    imxcases::SetParts(h, kParts);
    h.host().set_param("BBT Enabled", 0);
    h.Create(id);
    freshcases::ExpectStopAnswerFailsPowerUp(h, {{{}, {5, 40}, {126}, {3}}}, 3);
  }
}

}  // namespace
