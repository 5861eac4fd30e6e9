// The i.MX NFC table-page scheme: the partition maps with the table block on top, the table page
// byte for byte with its Hamming codes (computed by the parity definition), the table read back
// by a later power-up, and the refused settings.
#include "bbm/schemes/BBMgr_GMPF_NFC_IMX_ECC_BBT.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bbm/ecc/ecc_reference.h"
#include "fresh_device_cases.h"
#include "imx_table_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using imxcases::kD;
using imxcases::kGeo;
using imxcases::kNone;
using imxcases::Part;
using Bytes = std::vector<u8>;

constexpr u32 kId = 173;
// Data partitions 0-99 (90 blocks) and 100-123 (20), the table partition 124-127.
const std::vector<Part> kParts = {{0, 99, 90}, {100, 123, 20}, {124, 127, 4}};
const u8 kPattern[] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF};

// The image with the pattern at the start of the table block's page 0.
void SetTableImage(SchemeHarness& h) {
  const auto& g = h.geometry();
  Bytes& img = h.image();
  std::memcpy(&img[u64{kD - 1} * g.pages_per_block * g.page_bytes()], kPattern, 6);
}

BBMgr_GMPF_NFC_IMX_ECC_BBT& Create(SchemeHarness& h, const std::vector<Part>& parts = kParts) {
  imxcases::SetParts(h, parts);
  SetTableImage(h);
  return static_cast<BBMgr_GMPF_NFC_IMX_ECC_BBT&>(h.Create(kId));
}

// The table page the format gives: the image page, the table of T bytes and the pattern, pairs
// exchanged on a 16-bit bus, then the codes.
Bytes TablePage(const Bytes& image, u32 t, const std::vector<u32>& bad, bool swap) {
  Bytes p = image;
  const Bytes table = imxcases::TwoBitTable(t, bad);
  std::copy(table.begin(), table.end(), p.begin());
  std::copy(kPattern, kPattern + 6, p.begin() + t);
  if (swap)
    for (std::size_t i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
  const u32 c = ecc_ref::mx31_code(Bytes(p.begin(), p.begin() + 512));
  const u32 c3 = ecc_ref::mx31_code(Bytes(p.begin() + t, p.begin() + t + 3));
  const u8 codes[] = {static_cast<u8>(c), static_cast<u8>(c >> 8), static_cast<u8>(c >> 16),
                      static_cast<u8>(c3), static_cast<u8>(c3 >> 8)};
  std::copy(codes, codes + 5, p.begin() + t + 6);
  return p;
}

TEST(GmpfNfcImxEccBbt, MapsWithTheTableBlockOnTop) {
  const auto walked = [](const std::vector<u32>& bad) {
    return imxcases::WalkedMap(kD, {kParts[0], kParts[1]}, bad);
  };
  // Bad blocks 126 and 127: the table block goes to 125; image block 125 (the table's place)
  // and 126 (bad) keep no block.
  auto top_bad = walked({126, 127});
  top_bad[125] = top_bad[126] = kNone;
  top_bad[127] = 125;
  // A bad block in the table partition below the table block is not programmed.
  auto low_bad = walked({124});
  low_bad[124] = kNone;
  // The table partition's Length covers it whole (its data run must reach the table block),
  // so a bad block there also fails the socket for its partition.
  const std::vector<host::SocketFailRecord> short_last = {{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}};
  const struct {
    const char* what;
    std::vector<u32> bad;
    std::vector<u32> map;
    std::vector<host::SocketFailRecord> fails;
  } kCases[] = {
      {"no bad blocks", {}, walked({}), {}},
      {"bad 10: 10..99 on 11..100", {10}, walked({10}), {}},
      {"bad 10 and 105", {10, 105}, walked({10, 105}), {}},
      {"the two top blocks bad", {126, 127}, top_bad, short_last},
      {"bad 124", {124}, low_bad, short_last},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    Create(h);
    SocketLists bad, map;
    for (u32 s = 0; s < 4; ++s) map[s] = walked({});
    bad[1] = c.bad;
    map[1] = c.map;
    h.ExpectLayout({bad, map});
    EXPECT_EQ(h.host().socket_fails(), c.fails);
  }
  SchemeHarness h(kGeo);
  Create(h);
  ASSERT_FALSE(h.Scan({{{126, 127}, {}, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("Mapped socket: 4  BB/PP-table blocks to: 125 "));
  EXPECT_EQ(h.PreProgrammed().size(), 0u);
  h.Program();
  ASSERT_EQ(h.PreProgrammed().size(), 1u);
  EXPECT_EQ(h.PreProgrammed()[0], (bbmtest::PreProgBlock{127, {125, 127, 127, 127}, true, true}));
  EXPECT_TRUE(h.host().log_contains("GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # 127 "));
}

TEST(GmpfNfcImxEccBbt, SocketsThatCannotHoldTheirData) {
  SchemeHarness h(kGeo);
  Create(h);
  // Socket 0: eleven bad blocks in partition 0 (ten spare); socket 2: the whole table partition.
  SocketLists bad;
  for (u32 b = 20; b < 31; ++b) bad[0].push_back(b);
  bad[2] = {124, 125, 126, 127};
  ASSERT_FALSE(h.Scan(bad));
  EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 0 on DUT4 \n"));
  EXPECT_TRUE(h.host().log_contains("Too many bad (4) blocks in partition 2 on DUT2"));
  EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 2 on DUT2 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 1, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 4, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 4, 4, 0x4444}}));
  // The host's stop answer ends the power-up.
  SchemeHarness stop(kGeo);
  Create(stop);
  stop.host().socket_fail_answer = false;
  EXPECT_TRUE(stop.Scan({{{}, {}, {124, 125, 126, 127}, {}}}));
}

// A table partition 120-127 with five blocks of data (120-124) and three spare: a data block on
// a bad block, or under the table block moved down onto it, has nowhere to go, and the socket
// fails as one short of blocks instead of passing without it.
TEST(GmpfNfcImxEccBbt, ADataBlockOfTheTablePartitionWithoutABlockFailsTheSocket) {
  const std::vector<Part> parts = {{0, 99, 90}, {100, 119, 10}, {120, 127, 5}};
  const std::vector<u32> none = imxcases::WalkedMap(kD, {parts[0], parts[1]}, {});
  const host::SocketFailRecord kShort{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1};
  const struct {
    std::vector<u32> bad;
    std::vector<u32> top8;  // image blocks 120 .. 127
    std::vector<host::SocketFailRecord> fails;
  } kCases[] = {
      {{}, {120, 121, 122, 123, 124, 125, 126, 127}, {}},
      // The table block on 125, above the data: nothing lost.
      {{126, 127}, {120, 121, 122, 123, 124, kNone, kNone, 125}, {}},
      {{122}, {120, 121, kNone, 123, 124, 125, 126, 127}, {kShort}},
      {{125, 126, 127}, {120, 121, 122, 123, kNone, kNone, kNone, 124}, {kShort}},
      // Four bad blocks are more than the spare ones: the shortage test fails it, once.
      {{121, 125, 126, 127}, {120, kNone, 122, 123, kNone, kNone, kNone, 124}, {kShort}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bad));
    SchemeHarness h(kGeo);
    Create(h, parts);
    SocketLists bad, map;
    for (u32 s = 0; s < 4; ++s) map[s] = none;
    bad[1] = c.bad;
    std::copy(c.top8.begin(), c.top8.end(), map[1].begin() + 120);
    h.ExpectLayout({bad, map});
    EXPECT_EQ(h.host().socket_fails(), c.fails);
    EXPECT_EQ(h.host().log_contains("Not enough blocks in partition 2 on DUT3 \n"),
              !c.fails.empty());
  }
}

TEST(GmpfNfcImxEccBbt, TablePagesByteForByte) {
  for (u8 bus : {8, 16}) {
    SCOPED_TRACE(bus);
    bbmtest::Geometry g = kGeo;
    if (bus == 16) g.main_words = 1024, g.spare_words = 32, g.bus_width = 16;
    const u32 t = g.main_words / 4;
    SchemeHarness h(g);
    Create(h);
    const SocketLists bad = {{{}, {5}, {4, 5, 6, 7}, {126}}};
    ASSERT_FALSE(h.Scan(bad));
    h.SetActiveSockets(0xF);  // socket 3 failed for its table partition: show its page too
    const auto dev = h.Program();
    const Bytes image = h.ImagePage(kD - 1, 0);
    for (u32 s = 0; s < 4; ++s)
      EXPECT_EQ(dev[s].at({127, 0}), TablePage(image, t, bad[s], bus == 16)) << s;
    if (bus == 8) {
      // The format's own values: no bad blocks, bad block 5, bad blocks 4 to 7.
      const Bytes& none = dev[0].at({127, 0});
      EXPECT_EQ(Bytes(none.begin() + 512, none.begin() + 523),
                (Bytes{0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x01}));
      EXPECT_EQ(dev[1].at({127, 0})[1], 0xF3);
      EXPECT_EQ(Bytes(dev[1].at({127, 0}).begin() + 518, dev[1].at({127, 0}).begin() + 521),
                (Bytes{0xFF, 0xFF, 0xFC}));
      EXPECT_EQ(dev[2].at({127, 0})[1], 0x00);
      // The other pages of the table block come from the image.
      EXPECT_EQ(dev[0].at({127, 1}), h.ImagePage(kD - 1, 1));
    }
  }
}

TEST(GmpfNfcImxEccBbt, TableReadBackByTheNextPowerUp) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 2);
  Create(h);
  const SocketLists bad = {{{}, {5, 40}, {126}, {3, 101, 127}}};
  ASSERT_FALSE(h.PowerUp({}, bad));
  h.SetActiveSockets(0xF);  // sockets 2 and 3 failed for their table partition
  const auto dev = h.Program();
  EXPECT_EQ(dev[3].count({126, 0}), 1u);  // the table moved below the bad block 127
  h.host().clear_socket_fails();
  h.scheme().BB_InitialHandleBBMark();
  EXPECT_EQ(h.TableScan(dev),
            (std::vector<bbmtest::TableRead>{{0, 124, 0}, {1, 125, 0}, {2, 126, 0}, {3, 127, 0}}));
  EXPECT_EQ(h.BadBlockInfo(), bad);
  EXPECT_TRUE(h.host().socket_fails().empty());
  ASSERT_FALSE(h.PowerUp(dev));
  h.SetActiveSockets(0xF);
  EXPECT_EQ(h.Translation()[3][127], 126u);

  // A fresh device among programmed ones fails its socket.
  bbmtest::Devices mixed = dev;
  mixed[2].clear();
  h.SetActiveSockets(0xF);
  h.host().clear_socket_fails();
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(mixed);
  EXPECT_EQ(h.BadBlockInfo(), (SocketLists{{{}, {5, 40}, {}, {3, 101, 127}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 4, 0x4242, 1}}));
  EXPECT_TRUE(h.host().log_contains("Fresh and Reprogram devices are mixed 3"));
  // No table on any device: no information.
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan({});
  EXPECT_EQ(h.BadBlockInfo(), std::nullopt);
}

TEST(GmpfNfcImxEccBbt, ATableMarkingItsOwnBlockSetsTheFlagsByTheDebugLevel) {
  // A device whose table in block 127 marks block 127 bad.
  Bytes page(kGeo.page_bytes(), 0xFF);
  page[127 / 4] = 0x3F;
  std::memcpy(&page[512], kPattern, 6);
  bbmtest::Devices dev;
  for (auto& d : dev) d[{127, 0}] = page;
  for (u32 level : {0u, 1u, 2u}) {
    SCOPED_TRACE(level);
    SchemeHarness h(kGeo);
    Create(h);
    h.host().set_param("Debug Messages in Eventlog", level);
    const std::size_t before = h.BlockSelectLog().size();
    h.scheme().BB_InitialHandleBBMark();
    h.TableScan(dev);
    const std::vector<std::string> log(h.BlockSelectLog().begin() + before,
                                       h.BlockSelectLog().end());
    // Levels 1 and 2 clear or set the table block's flags once per socket; 0 leaves them.
    std::vector<std::string> want;
    const std::string v = level == 1 ? "0" : "1";
    if (level != 0)
      for (u32 s = 0; s < 4; ++s) want.insert(want.end(), {"0:127:" + v, "1:127:" + v, "done"});
    EXPECT_EQ(log, want);
    EXPECT_EQ(h.BadBlockInfo(), SocketLists{});
  }
}

TEST(GmpfNfcImxEccBbt, SpecialMarks) {
  SchemeHarness h(kGeo);
  Create(h);
  auto marks = h.SpecialMarks();
  ASSERT_TRUE(marks);
  ASSERT_EQ(marks->size(), 64u);
  EXPECT_EQ((*marks)[0], 3);
  EXPECT_EQ((*marks)[5], 0);
  EXPECT_EQ((*marks)[63], 15);
  SchemeHarness small({.dev_blocks = 128, .img_blocks = 128, .pages_per_block = 2});
  imxcases::SetParts(small, kParts);
  SetTableImage(small);
  small.host().set_param("Special BB Mark Valid", 1);
  small.host().set_param("Bad Block Marker Offset", 2);
  small.Create(kId);
  marks = small.SpecialMarks();
  EXPECT_EQ((*marks)[0], 0);
  EXPECT_EQ((*marks)[2], 3);
  EXPECT_EQ((*marks)[5], 3);
}

TEST(GmpfNfcImxEccBbt, RefusedSettings) {
  const struct {
    std::vector<Part> parts;
    std::string text;
  } kCases[] = {
      {{{0, 128, 10}}, "Partition End Address exceeds device size."},
      {{{20, 10, 1}}, "Partition Start address exceeds end address."},
      {{{0, 50, 10}, {50, 60, 1}}, "Partition overlap."},
      {{{kNone, kNone, 0}, {kNone, kNone, 0}, {10, 20, 1}}, "Partition overlap."},
      {{{0, 9, 11}}, "Partition length exceeds partition size."},
      {{{0, kNone, 1}}, "Partition End Address exceeds device size."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(kGeo);
    imxcases::SetParts(h, c.parts);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  // The table of 4 T blocks must hold the device.
  SchemeHarness big({.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 2});
  imxcases::SetParts(big, {{0, 1023, 10}});
  big.ExpectError([&] { big.Create(kId); }, 553,
                  "The bad block table holds 512 blocks; the device has 1024");
  // The codes cover 512 bytes: a smaller page is refused.
  SchemeHarness tiny({.dev_blocks = kD, .img_blocks = kD, .main_words = 256, .spare_words = 8});
  imxcases::SetParts(tiny, kParts);
  tiny.ExpectError([&] { tiny.Create(kId); }, 553,
                   "The bad block table page needs 512 bytes; the page has 264");
  // Without the pattern in the image the table page is refused.
  SchemeHarness nopat(kGeo);
  imxcases::SetParts(nopat, kParts);
  nopat.Create(kId);
  ASSERT_FALSE(nopat.Scan({}));
  nopat.ExpectError([&] { nopat.Program(); }, 552, "Bbt0 Signature not found in image.bin");
  EXPECT_TRUE(nopat.host().log_contains("BB-TABLE not found in image.bin - 0"));
  SchemeHarness h(kGeo);
  Create(h);
  u32 phys[4];
  h.ExpectError([&] { h.scheme().BlockNumTranslate(kD, phys); }, 552, "Wrong Block # Passed In");
}

TEST(GmpfNfcImxEccBbt, StopAnswerToAFreshDeviceFailsThePowerUp) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 2);
  Create(h);
  freshcases::ExpectStopAnswerFailsPowerUp(h, {{{}, {5, 40}, {101}, {3}}}, 2);
}

}  // namespace
