// RBALGE22: the RBALGE25 layout 1976 blocks further up; its own file in the layout errors, the
// inherited file in the mapping's.
#include "bbm/schemes/BBMgr_RBA_LGE22.h"

#include <gtest/gtest.h>

#include "rba_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using rbacases::Bytes;

constexpr u32 kLge22 = 280;
const Geometry kDevice{.dev_blocks = 4096, .img_blocks = 4096, .pages_per_block = 2, .max_bad = 16};

TEST(RbaLge22Scheme, LayoutAndTablesOfTheUpperWindow) {
  SchemeHarness h(kDevice);
  h.Create(kLge22);
  EXPECT_EQ(h.host().log()[1], "Device Total Blocks=4096, Reserved Area Blocks = 128");
  auto& x = h.as<BBMgrRBALGE22>();
  EXPECT_EQ(x.NumBlocksProgGet(), 3954u);
  EXPECT_EQ(h.BlockSelectLog().front(), "1:3952:0");
  EXPECT_EQ(h.BlockSelectLog()[4096 - 3952 + 1], "1:3952:1");
  EXPECT_EQ(h.BlockSelectLog()[4096 - 3952 + 2], "1:3953:1");
  // None; a bad first table block; a bad block replaced from the top; a bad last window block.
  const SocketLists bad = {{{}, {3952}, {100}, {3967}}};
  const SocketLists map = {
      {rbacases::Map(3954, {{3953, 3967}}), rbacases::Map(3954, {{3952, 3953}, {3953, 3967}}),
       rbacases::Map(3954, {{100, 4095}, {3953, 3967}}), rbacases::Map(3954, {{3953, 3966}})}};
  h.ExpectLayout({bad, map, Layout::kTranslates});
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({3952, 0}),
            rbacases::TablePage(rbacases::Table(0x8192A5A7, 0, 4095, {}, 0, true), 512, 16, false));
  EXPECT_EQ(dev[2].at({3967, 0}),
            rbacases::TablePage(rbacases::Table(0x8192A5A7, 1, 4094, {{100, 4095}}, 1, true), 512,
                                16, false));
}

TEST(RbaLge22Scheme, ErrorsNameTheirFiles) {
  // A RBALGE25-sized device is too small for this layout.
  rbacases::ExpectInitErrors(
      kLge22, {{rbacases::With(kDevice, 4097, 16, 16), "Image blks exceed device blks"},
               {{.dev_blocks = 2048, .img_blocks = 2048}, rbacases::TooSmall(2048, 3968)}});
  rbacases::ExpectImageArea(kLge22, kDevice, 3954);
  // The table-copy failure comes from the inherited mapping.
  SchemeHarness h(kDevice);
  h.Create(kLge22);
  std::vector<u32> window;
  for (u32 b = 3952; b < 3967; ++b) window.push_back(b);
  bbmtest::ExpectHostError([&] { h.Scan(bbmtest::Same(window)); }, 553, ".", "..\\BBMgr_RBA_LGE25");
}

}  // namespace
