// The Datalight FlashFX Pro 4.1 scheme for OMAP: the 3.0 layout whose header pages carry 0x00 in
// spare byte 3 (of the bus words), the blocks that expect the on-chip ECC, the reported code
// position.
#include "bbm/schemes/BBMgr_Datalight_v41_OMAP.h"

#include <gtest/gtest.h>

#include <vector>

#include "flashfx_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using Bytes = std::vector<u8>;
using ffxcases::Map;

constexpr u32 kOmap = 212;
// 128 blocks: the reserve is 3 blocks (125 to 127), the map copies 126 and 127.
const Geometry kLarge{.dev_blocks = 128,
                      .img_blocks = 128,
                      .pages_per_block = 2,
                      .max_bad = 8,
                      .main_words = 2048,
                      .spare_words = 64};

TEST(Datalight41OmapScheme, HeaderPagesOnBothBuses) {
  Geometry wide = kLarge;
  wide.bus_width = 16, wide.main_words = 1024, wide.spare_words = 32;
  for (const Geometry& g : {kLarge, wide}) {
    SCOPED_TRACE(int{g.bus_width});
    SchemeHarness h(g);
    h.Create(kOmap);
    h.ExpectLayout(
        {{{{}, {}, {9}, {}}},
         {{Map(125, {}, 126), Map(125, {}, 126), Map(125, {{9, 125}}, 126), Map(125, {}, 126)}}});
    const auto dev = h.Program();
    const u32 main = 2048;
    for (u32 copy = 0; copy < 2; ++copy) {
      Bytes want = ffxcases::MapPage(g, ffxcases::DeviceHeader(125, 2048 * 2, 3), copy,
                                     {ffxcases::kCopy, ffxcases::kCopy, 0x80000009});
      // Spare byte 3 of the bus words: byte 3 on an 8-bit bus, byte 2 of the pair on 16 bits.
      want[main + (g.bus_width == 16 ? 2 : 3)] = 0x00;
      EXPECT_EQ(dev[2].at({126 + copy, 0}), want) << copy;
      EXPECT_EQ(dev[2].at({126 + copy, 1}), Bytes(g.page_bytes(), 0xFF));
    }
    EXPECT_EQ(dev[2].at({125, 0}), h.ImagePage(9, 0));
  }
}

TEST(Datalight41OmapScheme, OnChipEccBlocksAndTheReportedPosition) {
  SchemeHarness h(kLarge);
  BadBlockMgr& x = h.Create(kOmap);
  EXPECT_EQ(x.QueryExpOnChipECCState(3), 0u);
  EXPECT_EQ(x.QueryExpOnChipECCState(4), 15u);
  EXPECT_EQ(x.QueryExpOnChipECCState(-1), 0u);
  EXPECT_TRUE(
      h.host().log_contains("OMAP ECC result store from #2 byte of spare area, 0 based.\n"));

  SchemeHarness none(kLarge);
  none.host().set_param("OMAP ECC Block Cnt", 0);
  none.host().set_param("ECC store from", 51);
  BadBlockMgr& y = none.Create(kOmap);
  EXPECT_EQ(y.QueryExpOnChipECCState(0), 15u);
  EXPECT_TRUE(
      none.host().log_contains("OMAP ECC result store from #51 byte of spare area, 0 based.\n"));

  // 64 - 4 x 3 = 52 is the limit; the warning names the largest value taken.
  SchemeHarness over(kLarge);
  over.host().set_param("ECC store from", 52);
  over.Create(kOmap);
  EXPECT_TRUE(over.host().log_contains(
      "WARNNING! The value 52 of [ECC store from] is invalid, max #51 allowed\n"));
  EXPECT_TRUE(
      over.host().log_contains("OMAP ECC result store from #2 byte of spare area, 0 based.\n"));

  // A spare area without a byte 3 cannot take the marker.
  SchemeHarness tiny({.dev_blocks = 128, .img_blocks = 128, .main_words = 512, .spare_words = 2});
  tiny.ExpectError([&] { tiny.Create(kOmap); }, 553,
                   "Spare area layout: header ECC marker does not fit a page of 512 main and 2 "
                   "spare bytes");
}

}  // namespace
