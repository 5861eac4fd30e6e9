// "Skip BBT MPF HD62ECC HCC": every block programmed, the reserve and trailing blocks with their
// map values (0 for none), the clean marker in a copy of each data block's page 0, the marker
// pages, the spare-signature tables byte for byte and their read-back, and the checks.
#include "bbm/schemes/BBMgr_Skip_BBT_MPF_HD62ECC_HCC.h"

#include <gtest/gtest.h>

#include "bbt_two_block_cases.h"
#include "fresh_device_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using bbtcases::Bytes;
using bbtcases::Part;

constexpr u32 kId = 0x143;
constexpr u32 kD = 1024;
const bbmtest::Geometry kGeo{.dev_blocks = kD,
                             .img_blocks = kD,
                             .pages_per_block = 2,
                             .max_bad = 8,
                             .main_words = 2048,
                             .spare_words = 64};
const std::vector<Part> kParts = {{0, 99, 90}};
const Bytes kMarker = {0x85, 0x19, 0x03, 0x20, 0x08, 0x00, 0x00, 0x00};

BBMgr_Skip_BBT_MPF_HD62ECC_HCC& Create(SchemeHarness& h, u32 spare_in_file = 12) {
  bbtcases::SetParts(h, kParts);
  h.host().set_param("Spare area size in data file", spare_in_file);
  h.Create(kId);
  return h.as<BBMgr_Skip_BBT_MPF_HD62ECC_HCC>();
}

Bytes WithMarker(Bytes page) {
  std::copy(kMarker.begin(), kMarker.end(), page.begin() + 2048 + 12);
  return page;
}

TEST(SkipBbtMpfHd62eccHcc, MapsOfTheBlocksWithoutData) {
  SchemeHarness h(kGeo);
  Create(h);
  const SocketLists bad = {{{5}, {500}, {1022}, {}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto map = h.Translation();
  SocketLists want;
  for (u32 s = 0; s < 4; ++s) {
    want[s].resize(kD);
    for (u32 l = 0; l < kD; ++l) want[s][l] = l;  // reserve, trailing and D - 3, D - 4
    want[s][kD - 1] = bbtcases::TopGood(bad[s], kD - 1, 0);
    want[s][kD - 2] = bbtcases::TopGood(bad[s], kD - 1, 1);
  }
  // Socket 0: data 0 .. 89 on 0 .. 4, 6 .. 90; the reserve follows one by one (90 .. 98 on
  // 91 .. 99) and 99 would pass the window: 0.
  for (u32 l = 5; l < 99; ++l) want[0][l] = l + 1;
  want[0][99] = 0;
  want[1][500] = 0;   // bad behind the partition
  want[2][1021] = 0;  // the mirror went there
  EXPECT_EQ(map, want);
}

TEST(SkipBbtMpfHd62eccHcc, EveryBlockProgrammedWithItsMarker) {
  SchemeHarness h(kGeo);
  Create(h);
  const Bytes image_page0 = h.ImagePage(0, 0);
  const SocketLists bad = {{{5}, {500}, {}, {1020, 1023}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto map = h.Translation();
  const auto dev = h.Program();
  const u32 pb = kGeo.page_bytes();
  Bytes marker_page = WithMarker(Bytes(pb, 0xFF));
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    u32 pages = 0;
    for (u32 l = 0; l < kD - 2; ++l) {
      if (map[s][l] == 0 && l != 0) continue;  // names no block
      const u32 p = map[s][l];
      if (l < 90) {
        EXPECT_TRUE(dev[s].at({p, 0}) == WithMarker(h.ImagePage(l, 0))) << l;
        EXPECT_TRUE(dev[s].at({p, 1}) == h.ImagePage(l, 1)) << l;
        pages += 2;
      } else {
        EXPECT_TRUE(dev[s].at({p, 0}) == marker_page) << l;
        EXPECT_EQ(dev[s].count({p, 1}), 0u) << l;
        pages += 1;
      }
    }
    // The table blocks: the spare-signature page, then 0xFF.
    for (u32 copy = 0; copy < 2; ++copy) {
      Bytes t(pb, 0xFF);
      const Bytes m = bbtcases::Bitmap(kD / 4, bad[s]);
      std::copy(m.begin(), m.end(), t.begin());
      std::memcpy(t.data() + 2048 + 12, copy ? "1tbB" : "Bbt0", 4);
      t[2048 + 16] = 0x01;
      const u32 p = bbtcases::TopGood(bad[s], kD - 1, copy);
      EXPECT_TRUE(dev[s].at({p, 0}) == t);
      EXPECT_TRUE(dev[s].at({p, 1}) == Bytes(pb, 0xFF));
      pages += 2;
    }
    EXPECT_EQ(dev[s].size(), pages) << "nothing else, block 0 holding only image block 0";
  }
  EXPECT_TRUE(h.ImagePage(0, 0) == image_page0) << "the host's image keeps its bytes";
}

TEST(SkipBbtMpfHd62eccHcc, TablesReadBackAtTheConfiguredSignaturePlace) {
  for (const u32 spare_in_file : {12u, 16u}) {
    SCOPED_TRACE(spare_in_file);
    SchemeHarness h(kGeo);
    h.host().set_param("bad block detection", 2);  // a table, else the marks
    auto& x = Create(h, spare_in_file);
    const SocketLists bad = {{{}, {7, 1023}, {300}, {1022, 1023}}};
    ASSERT_FALSE(h.Scan(bad));
    bbmtest::Devices dev = h.Program();
    bbtcases::Rescan(h, dev);
    if (spare_in_file != 12) {
      EXPECT_FALSE(h.BadBlockInfo().has_value()) << "the reader looks at another byte";
      continue;
    }
    EXPECT_EQ(h.BadBlockInfo(), bad);
    EXPECT_EQ(x.m_bbt_found_blk[1], kD - 2) << "socket 1's primary is on block 1022";
    EXPECT_EQ(x.m_bbt_found_blk[3], kD - 3);
    // The mirror alone is found as well.
    dev[0].erase({kD - 1, 0});
    bbtcases::Rescan(h, dev);
    EXPECT_EQ(x.m_bbt_found_blk[0], kD - 2);
  }
}

TEST(SkipBbtMpfHd62eccHcc, RefusedSettingsAndDevices) {
  {
    SchemeHarness h(kGeo);
    bbtcases::SetParts(h, kParts);
    h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: Spare area size in data file");
  }
  {
    SchemeHarness h(kGeo);
    bbtcases::SetParts(h, kParts);
    h.host().set_param("Spare area size in data file", 61);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "Spare area size in data file = 61 puts the table signature outside the "
                  "2112-byte page");
  }
  {
    bbmtest::Geometry g = kGeo;
    g.spare_words = 32;
    SchemeHarness h(g);
    h.ExpectError([&] { Create(h); }, 553,
                  "Spare area of 32 bytes: the table and clean-marker pages need 64");
  }
  {
    SchemeHarness h(kGeo);
    h.host().set_work_space_size(2097151);
    h.ExpectError([&] { Create(h); }, 545, "Work Space not large enough, check Database !!!");
  }
  {
    // Partitions not used in between do not hide a window below the one before them.
    SchemeHarness h(kGeo);
    bbtcases::SetParts(h, {{2, 10, 5}, {bbtcases::kNone, bbtcases::kNone, 0},
                           {bbtcases::kNone, bbtcases::kNone, 0}, {0, 0, 0}});
    h.host().set_param("Spare area size in data file", 12);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "QMP Partition 4 Start does not lie above QMP Partition 1 End");
  }
  SchemeHarness h(kGeo);
  Create(h);
  EXPECT_FALSE(h.Scan({{{}, {}, {1020, 1021, 1023}, {}}}));
  EXPECT_TRUE(
      bbtcases::Logged(h.host().log(), "Reject NAND as more than 2 blocks are bad, for BBT!"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 4, 0, 1}}));
}

}  // namespace

namespace {

// A partition without data: its whole window is reserve, each block on itself (a bad one on
// no block), never on another partition's blocks.
TEST(SkipBbtMpfHd62eccHcc, ReserveOfAPartitionWithoutData) {
  SchemeHarness h(kGeo);
  bbtcases::SetParts(h, {{0, 49, 40}, {50, 59, 0}});
  h.host().set_param("Spare area size in data file", 12);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{55}, {}, {}, {}}}));
  const auto map = h.Translation();
  for (u32 u = 50; u <= 59; ++u) {
    EXPECT_EQ(map[0][u], u == 55 ? 0u : u) << u;
    EXPECT_EQ(map[1][u], u) << u;
  }
  h.Program();  // the strict checks: nothing programmed twice
}

// A partition whose data reaches D - 3 and D - 4: where a table goes onto one of those blocks
// the socket fails; the data is never dropped or sent to block 0.
TEST(SkipBbtMpfHd62eccHcc, ATableOnABlockWithImageDataFailsTheSocket) {
  SchemeHarness h(kGeo);
  bbtcases::SetParts(h, {{0, kD - 3, kD - 2}});
  h.host().set_param("Spare area size in data file", 12);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {kD - 1}, {kD - 2, kD - 1}, {}}}));
  EXPECT_TRUE(
      bbtcases::Logged(h.host().log(), "Blocks 1021 and 1022 of DUT3 both go to block 1021"));
  EXPECT_TRUE(
      bbtcases::Logged(h.host().log(), "Blocks 1020 and 1022 of DUT2 both go to block 1020"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 4, 0, 1}}));
  const auto map = h.Translation();
  for (const u32 s : {0u, 3u}) {
    EXPECT_EQ(map[s][kD - 3], kD - 3) << s;
    EXPECT_EQ(map[s][kD - 4], kD - 4) << s;
  }
  h.Program();  // the strict checks on the sockets that pass: nothing programmed twice
}

TEST(SkipBbtMpfHd62eccHcc, StopAnswerToAFreshDeviceFailsThePowerUp) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 2);
  Create(h);
  freshcases::ExpectStopAnswerFailsPowerUp(h, {{{}, {7, 1023}, {300}, {2}}}, 0);
}

}  // namespace
