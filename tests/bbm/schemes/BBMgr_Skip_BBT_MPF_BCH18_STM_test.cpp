// "Skip BBT MPF BCH18 STM": the partition walks with the two table blocks on the top good
// blocks, the boot-loader and top-block checks, both table blocks byte for byte (BCH-18 parity
// from an independent long division), the table read back by a later power-up (mirror only,
// mixed sets, both bus widths), and the work-space and page checks.
#include "bbm/schemes/BBMgr_Skip_BBT_MPF_BCH18_STM.h"

#include <gtest/gtest.h>

#include "bbt_two_block_cases.h"
#include "fresh_device_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using bbtcases::Bytes;
using bbtcases::Part;

constexpr u32 kId = 0x13f;
constexpr u32 kD = 64;
constexpr u32 kPpb = 8;
const bbmtest::Geometry kGeo{.dev_blocks = kD,
                             .img_blocks = kD,
                             .pages_per_block = kPpb,
                             .max_bad = 8,
                             .main_words = 2048,
                             .spare_words = 128};
// Partition 1 (the boot loader's) 0 .. 19 with 12 blocks of data, partition 2 20 .. 63 with 30.
const std::vector<Part> kParts = {{0, 19, 12}, {20, 63, 30}};

BBMgr_Skip_BBT_MPF_BCH18_STM& Create(SchemeHarness& h, const std::vector<Part>& parts = kParts) {
  bbtcases::SetParts(h, parts);
  h.Create(kId);
  return h.as<BBMgr_Skip_BBT_MPF_BCH18_STM>();
}

// The walks, with image blocks D - 1 and D - 2 on the highest and second highest good block.
SocketLists Maps(const SocketLists& bad, const std::vector<Part>& parts = kParts) {
  SocketLists m = bbtcases::WalkedMaps(kD, parts, bad);
  for (u32 s = 0; s < 4; ++s) {
    m[s][kD - 1] = bbtcases::TopGood(bad[s], kD - 1, 0);
    m[s][kD - 2] = bbtcases::TopGood(bad[s], kD - 1, 1);
  }
  return m;
}

TEST(SkipBbtMpfBch18Stm, TablesOnTheTopGoodBlocks) {
  const std::vector<SocketLists> cases = {
      {},
      {{{5, 62}, {3, 10, 17}, {63}, {60, 61}}},
      {{{62, 63}, {}, {21, 22, 23}, {1}}},  // both tables move down
  };
  for (const auto& bad : cases) {
    SchemeHarness h(kGeo);
    Create(h);
    h.ExpectLayout({bad, Maps(bad)});
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
}

TEST(SkipBbtMpfBch18Stm, BootPartitionAndTopBlockChecks) {
  struct Case {
    const char* what;
    std::vector<u32> bad;  // socket 1's
    std::vector<Part> parts;
    const char* line;  // null: the socket passes
  };
  const char* boot = "Bootloader partition don't have six contiguous good blocks!";
  const char* top = "Reject NAND as more than 2 blocks are bad among blocks 4092-4095, for BBT!";
  const std::vector<Part> unused_boot = {{bbtcases::kNone, bbtcases::kNone, 0}, {20, 63, 30}};
  const std::vector<Case> cases = {
      {"runs 3, 6, 6, 2", {3, 10, 17}, kParts, nullptr},
      {"runs 3, 5, 5, 4", {3, 9, 15}, kParts, boot},
      {"first bad at start + 6", {6}, kParts, nullptr},
      {"no boot partition", {3, 9, 15}, unused_boot, nullptr},
      {"three of the top four", {61, 62, 63}, kParts, top},
      {"two of the top four", {60, 63}, kParts, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    Create(h, c.parts);
    EXPECT_FALSE(h.Scan({{{}, c.bad, {}, {}}}));
    if (c.line) {
      EXPECT_TRUE(bbtcases::Logged(h.host().log(), c.line));
      EXPECT_EQ(h.host().socket_fails(),
                (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}}));
    } else {
      EXPECT_TRUE(h.host().socket_fails().empty());
    }
    EXPECT_EQ(h.Translation(), Maps({{{}, c.bad, {}, {}}}, c.parts)) << "mapping goes on";
  }
}

TEST(SkipBbtMpfBch18Stm, TableBlocksByteForByte) {
  SchemeHarness h(kGeo);
  Create(h);
  const SocketLists bad = {{{}, {5, 62}, {63}, {17, 60, 61}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  const u32 pb = kGeo.page_bytes();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    Bytes bitmap(pb, 0xFF);
    const Bytes m = bbtcases::Bitmap(kD / 4, bad[s]);
    std::copy(m.begin(), m.end(), bitmap.begin());
    for (u32 copy = 0; copy < 2; ++copy) {
      const auto pages =
          bbtcases::BlockPages(dev[s], bbtcases::TopGood(bad[s], kD - 1, copy), kPpb, pb);
      EXPECT_TRUE(pages[0] == bbtcases::TwoSector(bitmap));
      EXPECT_TRUE(pages[kPpb - 1] == bbtcases::TwoSector(bbtcases::StmHeader(
                                         copy ? "1tbB" : "Bbt0", "STM NAND Tools (0.6.0)", pb)));
      for (u32 p = 1; p + 1 < kPpb; ++p) EXPECT_TRUE(pages[p] == Bytes(pb, 0xFF)) << p;
    }
  }
}

TEST(SkipBbtMpfBch18Stm, LaterPowerUpReadsTheTablesBack) {
  for (const u8 width : {u8{8}, u8{16}}) {
    SCOPED_TRACE(static_cast<int>(width));
    bbmtest::Geometry g = kGeo;
    g.bus_width = width;
    if (width == 16) g.main_words = 1024, g.spare_words = 64;
    SchemeHarness h(g);
    h.host().set_param("bad block detection", 2);  // a table, else the marks
    auto& x = Create(h);
    const SocketLists bad = {{{}, {5, 31, 62}, {63}, {2, 3, 60}}};
    ASSERT_FALSE(h.Scan(bad));
    const auto first = h.Translation();
    bbmtest::Devices dev = h.Program();

    // The next power-up takes every socket's bad blocks from its table.
    ASSERT_FALSE(h.PowerUp(dev));
    EXPECT_EQ(h.Translation(), first);
    EXPECT_EQ(bbtcases::Rescan(h, dev).size(), 8u);
    EXPECT_EQ(h.BadBlockInfo(), bad);
    EXPECT_EQ(x.m_bbt_index, 3u) << "socket 2's primary lies in block D - 2";

    const bbmtest::Devices full = dev;
    // Socket 0 with its primary table gone: the mirror's page pair (indexes 2 and 3).
    for (u32 p = 0; p < kPpb; ++p) dev[0].erase({kD - 1, p});
    bbtcases::Rescan(h, dev);
    EXPECT_EQ(x.m_bbt_found_blk[0], kD - 2);
    EXPECT_EQ(x.m_bbt_found_blk[1], kD - 1);

    // Socket 1 fresh: it fails as mixed, the others keep their marks.
    bbmtest::Devices mixed = full;
    mixed[1].clear();
    h.host().clear_socket_fails();
    bbtcases::Rescan(h, mixed);
    const auto info = h.BadBlockInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ((*info)[2], bad[2]);
    EXPECT_TRUE((*info)[1].empty());
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0x4242, 1}}));
    EXPECT_TRUE(bbtcases::Logged(h.host().log(), "Fresh and Reprogram devices are mixed 3"));

    // Fresh devices: no table.
    bbtcases::Rescan(h, {});
    EXPECT_FALSE(h.BadBlockInfo().has_value());
  }
}

TEST(SkipBbtMpfBch18Stm, BitmapOfAFourThousandBlockDevice) {
  SchemeHarness h({.dev_blocks = 4096,
                   .img_blocks = 4096,
                   .pages_per_block = 64,
                   .max_bad = 8,
                   .main_words = 2048,
                   .spare_words = 128});
  auto& x = Create(h, {{0, 19, 12}, {20, 4095, 3000}});
  EXPECT_EQ(x.m_blk_sz_bytes, 139264u);
  ASSERT_FALSE(h.Scan({{{5, 4094}, {}, {}, {}}}));
  u32 phys[4] = {};
  x.BlockNumTranslate(4095, phys);
  EXPECT_EQ(phys[0], 4095u);
  x.BlockNumTranslate(4094, phys);
  EXPECT_EQ(phys[0], 4093u);
  EXPECT_EQ(phys[1], 4094u);
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  ImagePageInfo none;
  x.PageDataGet(4095, 0, mode, data, none);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  EXPECT_EQ(data[0][1], 0xF3);
  EXPECT_EQ(data[0][1023], 0xCF);
  EXPECT_EQ(data[1][1], 0xFF);
  x.PageDataGet(4095, 63, mode, data, none);
  EXPECT_EQ(data[2], x.m_workspace + 2 * 2 * 139264 + 63 * 2176);
}

TEST(SkipBbtMpfBch18Stm, WorkSpaceAndPageChecks) {
  struct Case {
    const char* what;
    u32 ppb, spare_words, work_space;
    u32 error;
  };
  const std::vector<Case> cases = {
      {"exactly eight blocks of 64 pages", 64, 128, 1114112, 0},
      {"one byte short", 64, 128, 1114111, 545},
      {"blocks larger than the space holds", 65, 128, 1114112, 545},
      {"pages under 2112 bytes", 8, 32, 2097152, 553},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bbmtest::Geometry g = kGeo;
    g.pages_per_block = c.ppb;
    g.spare_words = c.spare_words;
    SchemeHarness h(g);
    h.host().set_work_space_size(c.work_space);
    bbtcases::SetParts(h, kParts);
    if (c.error == 0) {
      h.Create(kId);
    } else if (c.error == 545) {
      h.ExpectError([&] { h.Create(kId); }, 545, "Work Space not large enough, check Database !!!");
    } else {
      h.ExpectError([&] { h.Create(kId); }, 553,
                    "BCH-18 table pages need pages of 2112 bytes and at most 8192 blocks (page "
                    "2080 bytes, 64 blocks)");
    }
  }
}

}  // namespace

namespace {

// A partition whose data reaches the top good blocks would have a table block programmed over
// its last image blocks: that socket fails instead.
TEST(SkipBbtMpfBch18Stm, DataOnATableBlockFailsTheSocket) {
  SchemeHarness h(kGeo);
  Create(h, {{0, 19, 12}, {20, 63, 42}});
  EXPECT_FALSE(h.Scan({{{}, {30, 31}, {}, {}}}));
  EXPECT_TRUE(bbtcases::Logged(h.host().log(), "Blocks 60 and 62 of DUT3 both go to block 62"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}}));
}

}  // namespace

namespace {

// The table pages' code: the codec and the test's own long division agree on the published
// vectors, and an erased page gets the erased sectors' parity behind each sector.
TEST(SkipBbtMpfBch18Stm, SectorCodeVectors) {
  host::SimHost host;
  Bch18Sector code(&host);
  ASSERT_TRUE(code.Init());
  Bytes one(1024, 0x00);
  one[0] = 0x01;
  const Bytes one_parity = {0xD3, 0xE8, 0x14, 0x87, 0xBB, 0x91, 0x0D, 0xCA, 0x44, 0x84, 0x46,
                            0x93, 0x7F, 0x42, 0x23, 0xCF, 0x30, 0xB7, 0x66, 0x35, 0x2E, 0xAE,
                            0x94, 0x59, 0x93, 0x12, 0xAE, 0x40, 0x04, 0x55, 0x6B, 0x01};
  const Bytes ff_parity = {0x4E, 0x58, 0x0C, 0x7D, 0x69, 0x8F, 0x04, 0x46, 0x3C, 0x7C, 0xC2,
                           0x8E, 0x2A, 0x3E, 0xE1, 0xBA, 0xEF, 0x92, 0xDD, 0xEC, 0xE5, 0x65,
                           0x8C, 0xC8, 0x8E, 0xF1, 0x65, 0xC0, 0x03, 0x33, 0xD9, 0x00};
  Bytes got(32);
  code.Parity(one.data(), got.data());
  EXPECT_EQ(got, one_parity);
  EXPECT_EQ(bbtcases::Bch18Parity(one.data()), one_parity);
  EXPECT_EQ(bbtcases::Bch18Parity(Bytes(1024, 0xFF).data()), ff_parity);

  Bytes page(2176, 0xFF);
  code.SectorPage(page.data(), 2);
  EXPECT_TRUE(page == bbtcases::TwoSector(Bytes(2176, 0xFF)));
  EXPECT_TRUE(std::equal(ff_parity.begin(), ff_parity.end(), page.begin() + 1024));
  EXPECT_TRUE(std::equal(ff_parity.begin(), ff_parity.end(), page.begin() + 2080));
}

TEST(SkipBbtMpfBch18Stm, StopAnswerToAFreshDeviceFailsThePowerUp) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 2);
  Create(h);
  freshcases::ExpectStopAnswerFailsPowerUp(h, {{{}, {5, 31}, {63}, {2}}}, 1);
}

}  // namespace
