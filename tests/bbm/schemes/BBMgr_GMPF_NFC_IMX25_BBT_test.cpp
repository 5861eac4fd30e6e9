// The i.MX25 flash-table scheme: the table area's top-down placement, the table pages byte for
// byte with their sector codes checked by syndromes, the second sector of large devices, the
// mark list, the table read back by a later power-up, and the refused settings.
#include "bbm/schemes/BBMgr_GMPF_NFC_IMX25_BBT.h"

#include <gtest/gtest.h>

#include "bbm/ecc/rs9_reference.h"
#include "flash_bbt_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using flashbbt::Bytes;
using imxcases::kNone;
using imxcases::Part;

constexpr u32 kId = 252;
constexpr u32 kD = 128;
// Small pages: one 528-byte sector holds the table.
const bbmtest::Geometry kGeo{
    .dev_blocks = kD, .img_blocks = kD, .pages_per_block = 2, .max_bad = 16};
const std::vector<Part> kParts = {{0, 99, 90}, {100, 119, 16}, {120, 127, 4}};

BBMgr_GMPF_NFC_IMX25_BBT& Create(SchemeHarness& h, const std::vector<Part>& parts = kParts) {
  imxcases::SetParts(h, parts);
  return static_cast<BBMgr_GMPF_NFC_IMX25_BBT&>(h.Create(kId));
}

// The sector at `off` carries a valid code of its bytes 0 .. 518.
bool SectorValid(const Bytes& page, u32 off) {
  Bytes m(page.begin() + off, page.begin() + off + 520);
  m[519] = 0xFF;
  return rs9_ref::Valid(m.data(), &page[off + 519]);
}

// The page equals the format outside the codes, and each coded sector is valid.
void ExpectTablePage(const Bytes& got, bool mirror, const std::vector<u32>& bad, u32 sectors) {
  Bytes want = flashbbt::Page(static_cast<u32>(got.size()), 512, mirror, bad, 512, 16);
  Bytes without = got;
  for (u32 c = 0; c < sectors; ++c) {
    EXPECT_TRUE(SectorValid(got, 528 * c)) << "sector " << c;
    std::fill(without.begin() + 528 * c + 519, without.begin() + 528 * c + 528, 0xFF);
  }
  EXPECT_EQ(without, want);
}

TEST(GmpfNfcImx25Bbt, TableAreaFromTheTopDown) {
  const std::vector<u32> below = imxcases::WalkedMap(kD, {kParts[0], kParts[1]}, {});
  const struct {
    std::vector<u32> bad;
    std::vector<u32> top4;  // image blocks 124 .. 127
    int too_many;           // "Too many bad" lines
  } kCases[] = {
      {{}, {124, 125, 126, 127}, 0},
      {{126, 127}, {122, 123, 124, 125}, 0},
      {{125}, {123, 124, 126, 127}, 0},
      // Five bad at the top: image block 127 on 122 and every block pushed more than four.
      {{123, 124, 125, 126, 127}, {119, 120, 121, 122}, 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bad));
    SchemeHarness h(kGeo);
    Create(h);
    SocketLists bad, map;
    for (u32 s = 0; s < 4; ++s) map[s] = below;
    bad[1] = c.bad;
    std::copy(c.top4.begin(), c.top4.end(), map[1].begin() + 124);
    flashbbt::Unplace(map[1], c.bad, 120, 127, {124, 125, 126, 127});
    h.ExpectLayout({bad, map});
    EXPECT_EQ(flashbbt::LogCount(h, "Too many bad (5) blocks in part 2 on DUT3"), c.too_many);
    const std::vector<host::SocketFailRecord> fails(c.too_many,
                                                    {AlgorithmTypes::DEV_OP_MISC, 2, 5, 0x4444});
    // The area's four spare blocks are exceeded too: one shortage line first.
    std::vector<host::SocketFailRecord> want = fails;
    if (c.too_many) want.insert(want.begin(), {AlgorithmTypes::DEV_OP_MISC, 2, 0, 1});
    EXPECT_EQ(h.host().socket_fails(), want);
  }
  // A table area lower than four blocks: the line once more for the blocks it cannot place.
  SchemeHarness low(kGeo);
  Create(low, {{0, 99, 90}, {100, 125, 10}, {126, 127, 2}});
  ASSERT_FALSE(low.Scan({}));
  EXPECT_EQ(low.Translation()[0][126], 126u);
  EXPECT_EQ(flashbbt::LogCount(low, "Too many bad (0) blocks in part 2 on DUT4"), 1);
  // The selection: the data partitions' Length blocks, then the table area's top four.
  SchemeHarness h(kGeo);
  Create(h);
  std::vector<std::string> want;
  for (u32 b = 0; b < kD; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  for (u32 b = 0; b < 90; ++b) want.push_back("1:" + std::to_string(b) + ":1");
  for (u32 b = 100; b < 116; ++b) want.push_back("1:" + std::to_string(b) + ":1");
  want.insert(want.end(), {"1:127:1", "1:126:1", "1:125:1", "1:124:1", "done"});
  EXPECT_EQ(h.BlockSelectLog(), want);
}

TEST(GmpfNfcImx25Bbt, TablePagesByteForByte) {
  SchemeHarness h(kGeo);
  Create(h);
  const SocketLists bad = {{{}, {3}, {127}, {5, 126}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const u32 main = h.Translation()[s][127], mirror = h.Translation()[s][126];
    ExpectTablePage(dev[s].at({main, 0}), false, bad[s], 1);
    ExpectTablePage(dev[s].at({mirror, 0}), true, bad[s], 1);
    // The other pages of the table blocks are erased bytes.
    EXPECT_EQ(dev[s].at({main, 1}), Bytes(528, 0xFF));
  }
  // The format's own values: the erased header sectors' codes; bad block 3 in byte 0.
  EXPECT_EQ(flashbbt::Slice(dev[0].at({127, 0}), 519, 9),
            (Bytes{0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB}));
  EXPECT_EQ(flashbbt::Slice(dev[0].at({126, 0}), 519, 9),
            (Bytes{0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35}));
  EXPECT_EQ(dev[1].at({127, 0})[0], 0x3F);
}

TEST(GmpfNfcImx25Bbt, SecondSectorOfLargeDevicesAndSixteenBitBus) {
  const struct {
    u32 blocks;
    std::vector<u32> bad;
    bool second;  // the second sector is coded
  } kCases[] = {
      {2048, {3, 2047}, false},
      {2052, {2048}, true},
      {4096, {3, 2047, 2048, 4000}, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.blocks);
    const bbmtest::Geometry g{.dev_blocks = c.blocks,
                              .img_blocks = c.blocks,
                              .pages_per_block = 1,
                              .max_bad = 16,
                              .main_words = 2048,
                              .spare_words = 64};
    SchemeHarness h(g);
    Create(h, {{0, c.blocks - 5, 8}, {c.blocks - 4, c.blocks - 1, 2}});
    ASSERT_FALSE(h.Scan({{c.bad, {}, {}, {}}}));
    const Bytes page = flashbbt::TablePage(h, c.blocks - 1, 2112);
    ExpectTablePage(page, false, c.bad, c.second ? 2 : 1);
    if (!c.second) {
      EXPECT_EQ(flashbbt::Slice(page, 1047, 9), Bytes(9, 0xFF));
    }
    if (c.blocks == 2048) {
      EXPECT_EQ(page[511], 0x3F);
    }
    if (c.blocks == 2052) {
      EXPECT_EQ(page[528], 0xFC);
    }
  }
  // A 16-bit bus: every byte pair exchanged before the code is computed and stored.
  bbmtest::Geometry g16 = kGeo;
  g16.main_words = 256, g16.spare_words = 8, g16.bus_width = 16;
  SchemeHarness w(g16);
  Create(w);
  ASSERT_FALSE(w.Scan({{{5}, {}, {}, {}}}));
  const Bytes got = flashbbt::TablePage(w, kD - 1, 528);
  EXPECT_TRUE(SectorValid(got, 0));
  // Swapped with the erased sector's code still in place (byte 519 moves to 518), then coded.
  Bytes want = flashbbt::Page(528, 512, false, {5});
  const Bytes erased_code = {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};
  std::copy(erased_code.begin(), erased_code.end(), want.begin() + 519);
  want = flashbbt::Swapped(want);
  std::copy(got.begin() + 519, got.end(), want.begin() + 519);
  EXPECT_EQ(got, want);
}

TEST(GmpfNfcImx25Bbt, MarkListPositions) {
  const struct {
    u32 main_words;
    u8 bus;
    std::optional<u32> offset;
    std::vector<std::pair<u32, u16>> codes;
  } kCases[] = {
      {2048, 8, std::nullopt, {{0, 3}}},
      {512, 8, std::nullopt, {{5, 3}}},
      {512, 8, 2, {{2, 3}, {5, 3}}},
      {1024, 16, 5, {{0, 1}, {2, 1}}},
  };
  for (const auto& c : kCases) {
    bbmtest::Geometry g = kGeo;
    g.main_words = c.main_words, g.spare_words = c.main_words / 32, g.bus_width = c.bus;
    SchemeHarness h(g);
    if (c.offset) h.host().set_param("Bad Block Marker Offset", *c.offset);
    Create(h);
    std::vector<u16> want(64, 0);
    want[63] = 15;
    for (const auto& [at, code] : c.codes) want[at] = code;
    // The scan reads one code per spare word.
    const auto got = h.SpecialMarks();
    ASSERT_TRUE(got);
    want.resize(got->size());
    EXPECT_EQ(*got, want);
  }
  // An offset past the list is refused, naming the parameter.
  SchemeHarness h(kGeo);
  h.host().set_param("Bad Block Marker Offset", 63);
  imxcases::SetParts(h, kParts);
  const host::HostError e = bbmtest::CatchHostError([&] { h.Create(kId); });
  EXPECT_EQ(e.number, 553u);
  EXPECT_NE(std::string(e.text).find("Bad Block Marker Offset"), std::string::npos) << e.text;
}

TEST(GmpfNfcImx25Bbt, TablesReadBackByTheNextPowerUp) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 2);
  Create(h);
  const SocketLists bad = {{{}, {5, 40}, {127}, {3, 101, 126}}};
  ASSERT_FALSE(h.PowerUp({}, bad));
  const auto dev = h.Program();
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), bad);
  EXPECT_TRUE(h.host().socket_fails().empty());

  // A device with only a mirror, or none, beside programmed ones is fresh: it fails (0x4242).
  // A table that marks its own block gets that block erased and programmed.
  bbmtest::Devices mixed = dev;
  mixed[1].erase({127, 0});
  mixed[2].clear();
  Bytes own = dev[0].at({127, 0});
  own[127 / 4] &= 0x3F;
  mixed[0][{127, 0}] = own;
  const std::size_t before = h.BlockSelectLog().size();
  h.scheme().NewDevicesNotify();
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(mixed);
  const auto info = h.BadBlockInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ((*info)[0], std::vector<u32>{});
  EXPECT_EQ((*info)[3], bad[3]);
  EXPECT_EQ(std::vector<std::string>(h.BlockSelectLog().begin() + before, h.BlockSelectLog().end()),
            (std::vector<std::string>{"0:127:1", "1:127:1", "done"}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0x4242, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 4, 0x4242, 1}}));
  EXPECT_EQ(flashbbt::LogCount(h, "Fresh and Reprogram devices are mixed 3"), 2);

  // A new set of devices starts without tables: one fresh socket among them is seen again.
  h.scheme().NewDevicesNotify();
  bbmtest::Devices one = dev;
  one[3].clear();
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(one);
  ASSERT_TRUE(h.BadBlockInfo());
  EXPECT_EQ(h.host().socket_fails().back(),
            (host::SocketFailRecord{AlgorithmTypes::DEV_OP_MISC, 8, 0x4242, 1}));
  // No device with a table: nothing to hand over.
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan({});
  EXPECT_FALSE(h.BadBlockInfo());
}

TEST(GmpfNfcImx25Bbt, RefusedSettingsAndGeometries) {
  const struct {
    std::vector<Part> parts;
    std::string text;
  } kCases[] = {
      {{{0, 99, 101}, {100, 127, 4}}, "Partition length exceeds part size."},
      {{{0, 99, 10}, {99, 127, 4}}, "Partition overlap."},
      {{{0, 129, 10}}, "Partition End Address exceeds device size."},
      // The table copies are image blocks D - 1 and D - 2, selected only from the table area's
      // End down: an area ending lower would leave every socket without a table.
      {{{0, 99, 90}, {100, 119, 16}, {120, 125, 4}},
       "QMP Partition 3 End = 125 lies below block 127, where the bad block tables go"},
      {{{0, 126, 4}},
       "QMP Partition 1 End = 126 lies below block 127, where the bad block tables go"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(kGeo);
    imxcases::SetParts(h, c.parts);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  SchemeHarness huge(
      {.dev_blocks = 4100, .img_blocks = 4100, .main_words = 2048, .spare_words = 64});
  imxcases::SetParts(huge, {{0, 4095, 10}, {4096, 4099, 4}});
  huge.ExpectError([&] { huge.Create(kId); }, 553,
                   "The bad block table holds 4096 blocks; the device has 4100");
  // Two sectors do not fit a small page.
  SchemeHarness small({.dev_blocks = 2100, .img_blocks = 2100});
  imxcases::SetParts(small, {{0, 2095, 10}, {2096, 2099, 4}});
  small.ExpectError([&] { small.Create(kId); }, 553, "Page Size is not supported");
  // A data partition reaching the device's end meets the map's assertion.
  SchemeHarness end(kGeo);
  Create(end, {{0, 128, 10}, {129, kNone, 0}});
  end.ExpectError([&] { end.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

}  // namespace
