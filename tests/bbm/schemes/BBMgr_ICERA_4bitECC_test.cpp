// The ICERA layout with the 4-bit BCH page code: the header and bitmap pages byte for byte on
// 8- and 16-bit buses (codes by long division), the bitmaps read back and a damaged one refused,
// the checks of a socket once the host said stop, and the refused settings. The areas themselves
// are the shared layout's (its tests are those of "BBM ICERA").
#include "bbm/schemes/BBMgr_ICERA_4bitECC.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "icera_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using iceracases::AsSet;
using iceracases::Bytes;
using iceracases::IceraMap;
using iceracases::kGeo;
using iceracases::Swapped;

constexpr u32 kId = 240;

Bytes HeaderPage(const Geometry& g, const Bytes& image, u32 copy, const std::vector<u32>& boot,
                 u32 last) {
  return Swapped(g,
                 iceracases::With4BitCodes(g, iceracases::HeaderView(g, image, copy, boot, last)));
}
Bytes BitmapPage(const Geometry& g, const std::set<u32>& bad) {
  return Swapped(g, iceracases::With4BitCodes(g, iceracases::BitmapView(g, bad)));
}

TEST(Icera4BitEcc, HeaderAndBitmapPagesOnBothBuses) {
  Geometry x16 = kGeo;
  x16.bus_width = 16, x16.main_words = 1024, x16.spare_words = 32;
  for (const Geometry& g : {kGeo, x16}) {
    SCOPED_TRACE(g.bus_width);
    SchemeHarness h(g);
    h.host().set_param("ICERA: Boot Code Blocks", 2);
    h.host().set_param("ICERA: Boot Code Copies", 3);
    h.Create(kId);
    // None; a bad block in copy 1; in copy 3 (the header names four copies, the area three);
    // two in the file system.
    const bbmtest::SocketLists bad = {{{}, {6}, {11}, {20, 21}}};
    h.ExpectLayout({bad, {IceraMap({}), IceraMap({6}), IceraMap({11}), IceraMap({20, 21})}});
    const auto dev = h.Program();
    // First blocks of copies 0-3 (logical 4, 6, 8, 10) and the last of copy 3 (logical 11).
    const std::vector<std::vector<u32>> boot = {
        {4, 6, 8, 10, 11}, {4, 7, 9, 11, 12}, {4, 6, 8, 10, 12}, {4, 6, 8, 10, 11}};
    for (u32 s = 0; s < 4; ++s) {
      SCOPED_TRACE(s);
      for (u32 hb = 0; hb < 4; ++hb) {
        EXPECT_EQ(dev[s].at({hb, 0}), HeaderPage(g, h.ImagePage(hb, 0), hb, boot[s], boot[s][4]));
        EXPECT_EQ(dev[s].at({hb, 1}), BitmapPage(g, AsSet(bad[s])));
      }
    }
  }
  // An erased page's last chunk covers the other chunks' parities.
  const Bytes view = iceracases::With4BitCodes(kGeo, Bytes(2112, 0xFF));
  EXPECT_EQ(Bytes(view.begin() + 2104, view.end()),
            (Bytes{0xD0, 0x02, 0x91, 0x37, 0x15, 0x20, 0x08, 0x00}));
}

TEST(Icera4BitEcc, BitmapsReadBackAndADamagedOneRefused) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 2);
  h.Create(kId);
  const bbmtest::SocketLists bad = {{{}, {4, 30}, {63, 200}, {9, 255}}};
  ASSERT_FALSE(h.PowerUp({}, bad));
  auto dev = h.Program();
  h.scheme().BB_InitialHandleBBMark();
  EXPECT_EQ(h.TableScan(dev).size(), 4u);
  EXPECT_EQ(h.BadBlockInfo(), bad);
  ASSERT_FALSE(h.PowerUp(dev));
  EXPECT_EQ(h.Translation()[3], IceraMap({9, 255}));
  // One flipped bit in the last header block's bitmap of socket 2: no information.
  dev[2].at({3, 1})[100] ^= 0x10;
  h.scheme().BB_InitialHandleBBMark();
  EXPECT_EQ(h.TableScan(dev).size(), 4u);
  EXPECT_TRUE(h.host().log_contains("BB_TableAnalyzeResult ECC mismatch!\n"));
  EXPECT_EQ(h.BadBlockInfo(), std::nullopt);
}

TEST(Icera4BitEcc, ChecksAfterAStopAndRefusedSettings) {
  for (bool answer : {true, false}) {
    SchemeHarness h(kGeo);
    h.Create(kId);
    h.host().socket_fail_answer = answer;
    // Socket 1 over the boot area's reserve, socket 3 a bad header block.
    EXPECT_EQ(h.Scan({{{}, {4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {2}}}), !answer);
    EXPECT_TRUE(h.host().log_contains(
        "There are too many bad blocks(9) within boot code copy area on DUT3, only #8 BB "
        "allowed\n"));
    // Once the host said stop, the other sockets get only the check of their total.
    EXPECT_EQ(h.host().log_contains("within header copy area on DUT1"), answer);
    EXPECT_EQ(h.host().socket_fails().size(), answer ? 2u : 1u);
  }
  Geometry big = kGeo;
  big.dev_blocks = 2048 * 8 + 1;
  Geometry short_spare = kGeo;
  short_spare.spare_words = 40;  // the third chunk's code would end past the spare area
  Geometry kept = kGeo;
  kept.max_bad = 252;  // the image blocks from 4 on are never programmed
  const std::vector<std::pair<Geometry, const char*>> cases = {
      {big, "Too many device blocks for the bad block table page!"},
      {short_spare, "The 4-bit ECC of 3 chunks does not fit 40 spare bytes"},
      {kept,
       "ICERA: Boot Code Blocks = 1 in 4 copies from block 4 passes the 4 blocks programmed (the "
       "device's last 252 are kept for bad blocks)"},
  };
  for (const auto& [g, text] : cases) {
    SchemeHarness e(g);
    e.ExpectError([&] { e.Create(kId); }, 553, text);
  }
}

}  // namespace
