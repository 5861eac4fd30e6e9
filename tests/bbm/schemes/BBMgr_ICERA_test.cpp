// The ICERA boot layout: the three areas per socket, the header and bitmap pages byte for byte
// with their fragment codes, the table read back by the bad-block scan, and the area checks.
#include "bbm/schemes/BBMgr_ICERA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "bbm/ecc/icera_ecc.h"
#include "icera_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using Bytes = std::vector<u8>;

constexpr u32 kIcera = 152;
using iceracases::AsSet;
using iceracases::IceraMap;
using iceracases::kGeo;
using iceracases::Swapped;

// Pages as the format states them, built in the byte view (pairs exchanged back on a 16-bit
// bus): the fragment codes over 528-byte runs, each with its own two bytes 0.
Bytes WithFragmentCodes(const Geometry& g, Bytes view) {
  const u32 main = g.main_words * g.word_bytes();
  for (u32 j = 0; j < view.size() / 528; ++j) {
    const u32 at = main + 8 + 16 * j;
    view[at] = view[at + 1] = 0;
    const u32 code = mphalnand_ECCCalculate(&view[528 * j], 528);
    view[at] = static_cast<u8>(code), view[at + 1] = static_cast<u8>(code >> 8);
  }
  return view;
}
Bytes HeaderPage(const Geometry& g, const Bytes& image, u32 copy, const std::vector<u32>& boot) {
  return Swapped(g, WithFragmentCodes(g, iceracases::HeaderView(g, image, copy, boot)));
}
Bytes BitmapPage(const Geometry& g, const std::set<u32>& bad) {
  return Swapped(g, WithFragmentCodes(g, iceracases::BitmapView(g, bad)));
}

TEST(IceraScheme, AreasPerSocket) {
  SchemeHarness h(kGeo);
  h.Create(kIcera);
  std::vector<std::string> sel;
  for (u32 b = 8; b < 16; ++b) sel.push_back("1:" + std::to_string(b) + ":0");
  sel.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), sel);
  // None; a bad boot-copy block; a bad boot-reserve block; two bad file-system blocks.
  const bbmtest::SocketLists bad = {{{}, {4}, {9}, {20, 21}}};
  h.ExpectLayout({bad,
                  {{IceraMap({}), IceraMap({4}), IceraMap({9}), IceraMap({20, 21})}},
                  Layout::kTranslates});
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const std::vector<u32> boot =
        s == 1 ? std::vector<u32>{5, 6, 7, 8} : std::vector<u32>{4, 5, 6, 7};
    for (u32 hb = 0; hb < 4; ++hb) {
      EXPECT_EQ(dev[s].at({hb, 0}), HeaderPage(kGeo, h.ImagePage(hb, 0), hb, boot)) << hb;
      EXPECT_EQ(dev[s].at({hb, 1}), BitmapPage(kGeo, AsSet(bad[s]))) << hb;
    }
  }
  EXPECT_EQ(dev[3].at({22, 1}), h.ImagePage(20, 1));
}

TEST(IceraScheme, TableReadBackAgreesWithTheScan) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 2);
  h.Create(kIcera);
  const bbmtest::SocketLists bad = {{{}, {4, 30}, {63, 200}, {9, 255}}};
  // Erased devices hold no table: the factory marks give the bad blocks.
  ASSERT_FALSE(h.PowerUp({}, bad));
  const auto dev = h.Program();
  // A second power-up reads page 1 of each header block and takes the bad blocks from there.
  h.scheme().BB_InitialHandleBBMark();
  EXPECT_EQ(h.TableScan(dev),
            (std::vector<bbmtest::TableRead>{{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}}));
  EXPECT_EQ(h.BadBlockInfo(), bad);
  ASSERT_FALSE(h.PowerUp(dev));
  EXPECT_EQ(h.Translation(), (bbmtest::SocketLists{{IceraMap({}), IceraMap({4, 30}),
                                                    IceraMap({63, 200}), IceraMap({9, 255})}}));
  // Only the active sockets' tables count.
  h.SetActiveSockets(0x5);
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), (bbmtest::SocketLists{{{}, {}, {63, 200}, {}}}));
}

TEST(IceraScheme, IncompleteOrDamagedTablesGiveNoInformation) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 1);
  h.Create(kIcera);
  // Erased devices: the first page's codes do not match, and with detection 1 the power-up fails.
  EXPECT_TRUE(h.PowerUp({}));
  EXPECT_TRUE(h.host().log_contains("BB_TableAnalyzeResult ECC mismatch!\n"));
  EXPECT_EQ(h.BadBlockInfo(), std::nullopt);
  SchemeHarness p(kGeo);
  p.host().set_param("bad block detection", 2);
  p.Create(kIcera);
  ASSERT_FALSE(p.PowerUp({}, bbmtest::Same({40})));
  auto dev = p.Program();
  // One flipped bit in the last header block's bitmap on socket 2: that page is refused and the
  // table is incomplete, so the factory marks are read instead.
  dev[2].at({3, 1})[100] ^= 0x01;
  p.scheme().BB_InitialHandleBBMark();
  p.TableScan(dev);
  EXPECT_EQ(p.BadBlockInfo(), std::nullopt);
  ASSERT_FALSE(p.PowerUp(dev, bbmtest::Same({40, 41})));
  EXPECT_EQ(p.Translation()[0][40], 42u);
  // Before the last page is accepted there is nothing to give.
  auto& x = p.scheme();
  x.BB_InitialHandleBBMark();
  u8 info[256] = {};
  EXPECT_FALSE(x.BB_GetBadBlockInfo(info));
  u16* none[4] = {};
  EXPECT_FALSE(x.BB_TableAnalyzeResult(4, none));
  int block = 0, page = 0;
  EXPECT_EQ(x.BB_TableQueryPage(4, block, page), 0);
  EXPECT_EQ(x.BB_TableGetNumPages(), 4);
}

TEST(IceraScheme, SixteenBitBus) {
  Geometry g = kGeo;
  g.bus_width = 16, g.main_words = 1024, g.spare_words = 32;
  SchemeHarness h(g);
  h.host().set_param("bad block detection", 2);
  h.Create(kIcera);
  const bbmtest::SocketLists bad = {{{5}, {}, {}, {17}}};
  ASSERT_FALSE(h.PowerUp({}, bad));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({2, 0}), HeaderPage(g, h.ImagePage(2, 0), 2, {4, 6, 7, 8}));
  EXPECT_EQ(dev[3].at({1, 1}), BitmapPage(g, {17}));
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), bad);
}

TEST(IceraScheme, BadHeaderBlocks) {
  // None allowed: the socket fails, and a bad header block would still be programmed.
  SchemeHarness h(kGeo);
  h.Create(kIcera);
  EXPECT_FALSE(h.Scan({{{2}, {}, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains(
      "There are too many bad blocks(1) within header copy area on DUT4, only #0 BB allowed\n"));
  EXPECT_FALSE(h.scheme().BBMDisturbBlankCheck());
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  h.scheme().PageDataGet(2, 1, mode, data, info);
  EXPECT_NE(data[0], nullptr);
  // One allowed: the bad header block is left out on its socket only.
  SchemeHarness one(kGeo);
  one.host().set_param("ICERA: Max BB in Header Area", 1);
  one.Create(kIcera);
  EXPECT_TRUE(one.scheme().BBMDisturbBlankCheck());
  one.ExpectLayout({{{{2}, {}, {}, {}}}, bbmtest::Same(IceraMap({}))});
  const auto dev = one.Program();
  EXPECT_EQ(dev[0].count({2, 0}) + dev[0].count({2, 1}), 0u);
  EXPECT_EQ(dev[1].count({2, 1}), 1u);
  EXPECT_EQ(dev[0].at({0, 1}), BitmapPage(kGeo, {2}));
  one.host().clear_log();
  EXPECT_FALSE(one.Scan({{{1, 2}, {}, {}, {}}}));
  EXPECT_TRUE(one.host().log_contains(
      "There are too many bad blocks(2) within header copy area on DUT4, only #1 BB allowed\n"));
}

TEST(IceraScheme, FileSystemPartitions) {
  Geometry g = kGeo;
  g.img_blocks = 256;  // 240 blocks are laid out
  SchemeHarness h(g);
  h.host().set_param("ICERA: Filesystem 1st Partition Blocks", 100);
  h.host().set_param("ICERA: Filesystem 2nd Partition Start Block", 120);
  auto& x = h.Create(kIcera);
  auto& ic = h.as<BBMgr_ICERA>();
  EXPECT_EQ(ic.m_fs_start[1], 120u);
  EXPECT_EQ(ic.m_fs_blocks[1], 120u);
  EXPECT_EQ(ic.m_fs_bb_max[0], 4);   // 120 - (16 + 100)
  EXPECT_EQ(ic.m_fs_bb_max[1], 16);  // the last partition keeps the allowance
  EXPECT_EQ(ic.FindFSPartition(116), -1);
  EXPECT_EQ(ic.FindFSPartition(119), -1);
  EXPECT_EQ(ic.FindFSPartition(120), 1);
  // The reserve of partition 1 (116-119) is deselected.
  const auto& sel = h.BlockSelectLog();
  for (u32 b = 116; b < 120; ++b)
    EXPECT_NE(std::find(sel.begin(), sel.end(), "1:" + std::to_string(b) + ":0"), sel.end()) << b;
  // Each partition is walked from its own start.
  ASSERT_FALSE(h.Scan({{{20, 121}, {}, {}, {}}}));
  u32 phys[4] = {};
  x.BlockNumTranslate(115, phys);
  EXPECT_EQ(phys[0], 116u);
  x.BlockNumTranslate(120, phys);
  EXPECT_EQ(phys[0], 120u);
  x.BlockNumTranslate(121, phys);
  EXPECT_EQ(phys[0], 122u);
  // Five bad blocks in partition 0 (with its reserve) are one too many.
  EXPECT_FALSE(h.Scan({{{}, {20, 30, 40, 50, 117}, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains(
      "There are too many bad blocks(5) within FS partition(0) on DUT3, only #4 BB allowed\n"));

  // A second start at or below the first leaves partitions 2 to 5 unused.
  SchemeHarness below(g);
  below.host().set_param("ICERA: Filesystem 2nd Partition Start Block", 16);
  below.Create(kIcera);
  EXPECT_EQ(below.as<BBMgr_ICERA>().m_fs_start[1], 240u);
  // Partition 2 from 110 inside partition 1's 100 blocks from 16.
  SchemeHarness over(g);
  over.host().set_param("ICERA: Filesystem 1st Partition Blocks", 100);
  over.host().set_param("ICERA: Filesystem 2nd Partition Start Block", 110);
  over.ExpectError([&] { over.Create(kIcera); }, 553, "FS partition settings overlapped!");
}

TEST(IceraScheme, BootAreaAndInitializeChecks) {
  {
    SchemeHarness h(kGeo);
    h.Create(kIcera);
    EXPECT_FALSE(h.Scan({{{}, {}, {4, 5, 6, 7, 8, 9, 10, 11, 12}, {}}}));
    EXPECT_TRUE(h.host().log_contains(
        "There are too many bad blocks(9) within boot code copy area on DUT2, only #8 BB "
        "allowed\n"));
  }

  struct Case {
    const char* text;
    Geometry g;
    std::vector<std::pair<const char*, u32>> params;
  };
  Geometry big = kGeo;
  big.dev_blocks = 2048 * 8 + 1;  // one bit more than the main area holds
  Geometry tiny = kGeo;
  tiny.main_words = 32, tiny.spare_words = 8, tiny.dev_blocks = 128;
  // The device's last 250 blocks are kept for bad blocks: the image blocks from 6 on are never
  // programmed, so the header copies and the boot-code copies must end below block 6.
  Geometry kept = kGeo;
  kept.max_bad = 250;
  const std::vector<Case> cases = {
      {"Too many BB allowed in header area!", kGeo, {{"ICERA: Max BB in Header Area", 3}}},
      {"Filesystem start block error", kGeo, {{"ICERA: Boot Code Copies", 13}}},
      {"the value of 'ICERA: Header Copies' is over range!", kGeo, {{"ICERA: Header Copies", 0}}},
      {"the value of 'ICERA: Filesystem Start Block' is over range!",
       kGeo,
       {{"ICERA: Filesystem Start Block", 257}}},
      {"Too many device blocks for the bad block table page!", big, {}},
      {"ICERA: Header Copies = 7 passes the 6 blocks programmed (the device's last 250 are kept "
       "for bad blocks)",
       kept,
       {{"ICERA: Header Copies", 7}}},
      {"ICERA: Boot Code Blocks = 1 in 4 copies from block 4 passes the 6 blocks programmed (the "
       "device's last 250 are kept for bad blocks)",
       kept,
       {}},
      {"ICERA: Boot Code Blocks = 2 in 2 copies from block 3 passes the 6 blocks programmed (the "
       "device's last 250 are kept for bad blocks)",
       kept,
       {{"ICERA: Header Copies", 3},
        {"ICERA: Boot Code Blocks", 2},
        {"ICERA: Boot Code Copies", 2}}},
      {"Spare area layout: boot code copy 2 does not fit a page of 32 main and 8 spare bytes",
       tiny,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness e(c.g);
    for (auto [name, v] : c.params) e.host().set_param(name, v);
    e.ExpectError([&] { e.Create(kIcera); }, 553, c.text);
  }
  SchemeHarness two(kGeo);
  two.host().set_param("ICERA: Max BB in Header Area", 2);
  EXPECT_EQ(two.Create(kIcera).NumBlocksProgGet(), 64u);
  // Two header copies and four boot-code copies end at block 6, the last one programmed.
  SchemeHarness fits(kept);
  fits.host().set_param("ICERA: Header Copies", 2);
  EXPECT_EQ(fits.Create(kIcera).NumBlocksProgGet(), 6u);
  SchemeHarness mem(kGeo);
  mem.Construct(kIcera);
  mem.host().fail_alloc_after(12);
  mem.ExpectError([&] { mem.scheme().Initialize(); }, 553, "No Enough memory allocated\n");
  mem.Destroy();
  EXPECT_EQ(mem.host().outstanding_allocations(), 0u);
}

}  // namespace
