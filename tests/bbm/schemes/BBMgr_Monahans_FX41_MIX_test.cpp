// The Monahans and FlashFX 4.1 composite: the routing of blocks and pages to the two
// sub-schemes (checked against each scheme laid out on its own area), the end blocks' spare
// tag, the bad blocks each sub-scheme sees, the areas it refuses and a destruction that leaves
// the pool as it found it.
#include "bbm/schemes/BBMgr_Monahans_FX41_MIX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bbm/kit/bad_list.h"
#include "hw/lm_phapi.h"
#include "platform/ose/ose.h"
#include "region_area_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Bytes = std::vector<u8>;

constexpr u32 kMix = 236;
// 256 blocks: the Monahans area 0-5, the FlashFX area 6-250 (a device of 245 blocks to its
// scheme, 5 of them reserved: map copies and replacements in 246-250), the reserved area
// 251-255.
const Geometry kGeo{.dev_blocks = 256,
                    .img_blocks = 256,
                    .pages_per_block = 4,
                    .max_bad = 16,
                    .main_words = 2048,
                    .spare_words = 64};
constexpr u32 kM = 6, kR = 5;

void Areas(SchemeHarness& h) {
  h.host().set_param("MON: Number of Reserved blocks", kR);
  h.host().set_param("MONFX41_MIX: Monahans blocks", kM);
}

// Socket lists with every block shifted down by `by`, those outside [lo, hi) left out.
SocketLists Shifted(const SocketLists& bad, u32 lo, u32 hi, u32 by) {
  SocketLists out;
  for (u32 s = 0; s < 4; ++s)
    for (u32 b : bad[s])
      if (b >= lo && b < hi) out[s].push_back(b - by);
  return out;
}

// Each area as its scheme lays it out alone: the FlashFX area as a device of its own (with the
// bad blocks of that area, numbered from it), the Monahans scheme on the whole device with every
// bad block.
struct Alone {
  static Geometry FxGeometry() {
    Geometry g = kGeo;
    g.dev_blocks = g.img_blocks = 245;
    return g;
  }
  SchemeHarness fx{FxGeometry()};
  SchemeHarness mon{kGeo};
  Alone(const SocketLists& bad, bool spare_area) {
    fx.Create(210);
    EXPECT_FALSE(fx.Scan(Shifted(bad, kM, 251, kM)));
    Areas(mon);
    if (spare_area) mon.host().set_param("Spare area", 1);
    mon.Create(108);
    EXPECT_FALSE(mon.Scan(bad));
  }
};

TEST(MonahansFx41MixScheme, RoutesEachAreaToItsScheme) {
  // Bad blocks in the Monahans area, the FlashFX area (data and reserve) and the reserved area.
  const SocketLists bad = {{{}, {2, 100}, {10, 249}, {1, 252}}};
  SchemeHarness mix(kGeo);
  Areas(mix);
  auto& x = mix.Create(kMix);
  EXPECT_EQ(x.NumBlocksProgGet(), 248u);  // 240 data blocks and 2 map copies, after the 6
  ASSERT_FALSE(mix.Scan(bad));

  Alone alone(bad, false);
  const SocketLists fx_map = alone.fx.Translation();
  const SocketLists mon_map = alone.mon.Translation(kM);

  const SocketLists got = mix.Translation();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    std::vector<u32> want(mon_map[s]);
    for (u32 b : fx_map[s]) want.push_back(b + kM);
    EXPECT_EQ(got[s], want);
  }
  EXPECT_EQ(got[1][2], 255u);   // a Monahans replacement from the device's top
  EXPECT_GE(got[2][10], 246u);  // a FlashFX replacement inside its reserve
  EXPECT_LT(got[2][10], 251u);
  u32 phys[4] = {};
  mix.ExpectError([&] { x.BlockNumTranslate(251, phys); }, 553,
                  "BlockNumTranslate() blk over range!");
}

TEST(MonahansFx41MixScheme, PagesOfTheEndBlocksAndTheRest) {
  const SocketLists bad = {{{}, {3}, {20}, {}}};
  SchemeHarness mix(kGeo);
  Areas(mix);
  mix.host().set_param("Spare area", 1);
  mix.Create(kMix);
  ASSERT_FALSE(mix.Scan(bad));
  const auto dev = mix.Program();

  Alone alone(bad, true);
  const auto fx_dev = alone.fx.Program();
  const auto mon_dev = alone.mon.Program();
  const SocketLists fx_map = alone.fx.Translation();
  const Bytes tag = {0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB};
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    // Page 0 of each map copy: the FlashFX map page with the tag in spare bytes 0-7.
    for (u32 copy = 0; copy < 2; ++copy) {
      const u32 fx_blk = fx_map[s][240 + copy];
      Bytes want = fx_dev[s].at({fx_blk, 0});
      std::copy(tag.begin(), tag.end(), want.begin() + 2048);
      EXPECT_EQ(dev[s].at({fx_blk + kM, 0}), want) << copy;
      // Page 1 of the end blocks is the Monahans scheme's: the image's own page.
      EXPECT_EQ(dev[s].at({fx_blk + kM, 1}), mix.ImagePage(246 + copy, 1));
    }
    // The Monahans relocation table names every bad block of the device.
    EXPECT_EQ(dev[s].at({0, 3}), mon_dev[s].at({0, 3}));
  }
  EXPECT_EQ(dev[2].at({fx_map[2][14] + kM, 2}), mix.ImagePage(20, 2));
}

TEST(MonahansFx41MixScheme, BadBlocksEachSchemeSeesAndOnChipEcc) {
  SchemeHarness h(kGeo);
  Areas(h);
  h.Create(kMix);
  auto& x = h.as<BBMgr_Monahans_FX41_MIX>();
  EXPECT_EQ(x.QueryExpOnChipECCState(5), 0u);
  EXPECT_EQ(x.QueryExpOnChipECCState(6), 15u);
  EXPECT_EQ(x.QueryExpOnChipECCState(255), 15u);
  ASSERT_FALSE(h.Scan({{{}, {2, 100, 252}, {}, {}}}));
  auto blocks = [](const BadBlockMgr& m) {
    std::vector<u32> v;
    for (const auto& e : bbm::kit::BadList::Of(m, 1)) v.push_back(e.blockNum);
    return v;
  };
  // Device numbers in the own lists and the Monahans scheme's, FlashFX numbers from block 6 in
  // its scheme's, which never hears of the reserved area.
  EXPECT_EQ(blocks(x), (std::vector<u32>{2, 100, 252}));
  EXPECT_EQ(blocks(*x.m_monahansScheme), (std::vector<u32>{2, 100, 252}));
  EXPECT_EQ(blocks(*x.m_fxScheme), (std::vector<u32>{94}));
}

TEST(MonahansFx41MixScheme, InitializeChecks) {
  Geometry big = kGeo;
  big.main_words = 4096, big.spare_words = 128;
  Geometry short_image = kGeo;
  short_image.img_blocks = 11;
  struct Case {
    const char* text;
    Geometry g;
    u32 reserved;
  };
  const std::vector<Case> cases = {
      {"Only 2048 page devices supportted by this BBM now", big, kR},
      {"the value of 'MON: Number of Reserved blocks' (250) and 'MONFX41_MIX: Monahans blocks' "
       "(6) leave no FlashFX area on 256 blocks",
       kGeo, 250},
      {"the value of 'MON: Number of Reserved blocks' (5) and 'MONFX41_MIX: Monahans blocks' (6) "
       "leave no FlashFX area on 11 blocks",
       short_image, kR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(c.g);
    h.host().set_param("MON: Number of Reserved blocks", c.reserved);
    h.ExpectError([&] { h.Create(kMix); }, 553, c.text);
  }
  SchemeHarness h(kGeo);
  BadBlockMgr::BB_SCHEME_PARAMS params = h.Params();
  bbmtest::ExpectHostError([&] { BBMgr_Monahans_FX41_MIX::Construct(&params, 0x3E7); }, 553,
                           "Unsupported  ID=0x3E7", "..\\BBMgr_Monahans_FX41_MIX");
}

// The FlashFX scheme numbers its area (blocks 6 to 250, 245 of them) from block 6; the host's
// required good block area is handed to it in that numbering. An area inside the device but
// past its 245 blocks is no reason to refuse, and a bad block 16 is not the area's block 10.
TEST(MonahansFx41MixScheme, TheRequiredGoodAreaIsTheHostsOwnInEveryArea) {
  regioncases::ExpectRequiredArea(kGeo, kMix, Areas,
                                  {
                                      {246, 5, 200, false},  // the FlashFX area's last blocks
                                      {246, 5, 248, true},
                                      {2, 8, kM + 1, true},  // across the two areas
                                      {2, 8, 3, true},
                                      {10, 5, kM + 10, false},
                                      {10, 5, 12, true},
                                  });
}

// Block 6 is the FlashFX scheme's block 0, a user block its map replaces like any other: a
// socket where it is bad passes, and nothing goes into it.
TEST(MonahansFx41MixScheme, ABadFirstFlashFxBlockIsReplaced) {
  SchemeHarness h(kGeo);
  Areas(h);
  h.Create(kMix);
  ASSERT_FALSE(h.Scan({{{}, {kM}, {}, {}}}));
  EXPECT_TRUE(h.host().socket_fails().empty());
  EXPECT_FALSE(h.host().log_contains("Block 0 is bad"));
  const auto map = h.Translation();
  EXPECT_NE(map[1][kM], kM);
  EXPECT_EQ(map[0][kM], kM);
  const auto dev = h.Program();
  EXPECT_EQ(dev[1].at({map[1][kM], 1}), h.ImagePage(kM, 1));
}

TEST(MonahansFx41MixScheme, DestructionLeavesThePoolAsItFoundIt) {
  SchemeHarness h(kGeo);
  Areas(h);
  const int before = LM_Phapi::AlignedBufInUse();
  h.Create(kMix);
  EXPECT_TRUE(h.host().log_contains("Bad blocking scheme = Monahans BBM"));
  EXPECT_TRUE(h.host().log_contains("Bad blocking scheme = Datalight FlashFX Pro 4.1"));
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), before + 3);
  ose::console_clear();
  h.Destroy();
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), before);
  EXPECT_EQ(h.host().outstanding_allocations(), 0u);
  // The later sub-scheme goes first.
  EXPECT_EQ(ose::console_text(),
            "BBMgr_Monahans_FX41_MIX: dtor\nBBMgrDatalight_v41 Destruct()\nBBMgrDatalight_v3: "
            "dtor\nBadBlockMgr: dtor\nBBMgr_Monahans: dtor\nBadBlockMgr: dtor\nBadBlockMgr: "
            "dtor\n");
}

}  // namespace
