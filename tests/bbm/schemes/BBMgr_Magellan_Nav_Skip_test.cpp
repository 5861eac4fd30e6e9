// "Magellan Navigation large blocks": the plain skip layout, and its special mark list.
#include "bbm/schemes/BBMgr_Magellan_Nav_Skip.h"

#include <gtest/gtest.h>

#include <vector>

#include "skip_cases.h"

namespace {

using bbmtest::SchemeHarness;

constexpr u32 kId = 150;
const bbmtest::Geometry kLarge{
    .dev_blocks = 40, .img_blocks = 40, .max_bad = 5, .main_words = 2048, .spare_words = 64};

TEST(MagellanNavSkipScheme, LayoutPerSocket) {
  SchemeHarness h(kLarge);
  h.Create(kId);
  skipcases::ExpectSkipLayout(h);
}

TEST(MagellanNavSkipScheme, BlockCounts) {
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 1024, .max_bad = 20});
}

TEST(MagellanNavSkipScheme, MarkListTestsTheLowByteOfSpareWordFive) {
  SchemeHarness h(kLarge);
  auto& x = h.Create(kId);
  std::vector<u16> want(64, 0);
  want[5] = 3;
  want[63] = 15;
  EXPECT_EQ(h.SpecialMarks(), want);
  // A block whose mark page has 0x00 in spare byte 5 is bad; one with marks elsewhere is not.
  std::vector<u8> page(h.geometry().page_bytes(), 0xFF);
  EXPECT_FALSE(h.SpecialMarkFindsBad(want, page));
  page[2048] = 0x00;
  EXPECT_FALSE(h.SpecialMarkFindsBad(want, page));
  page[2048 + 5] = 0x00;
  EXPECT_TRUE(h.SpecialMarkFindsBad(want, page));
  // A second Initialize keeps the list it has.
  u16* list = x.GetSpecialBBmark();
  x.Initialize();
  EXPECT_EQ(x.GetSpecialBBmark(), list);
}

TEST(MagellanNavSkipScheme, SixteenBitBusIsRefused) {
  SchemeHarness h({.main_words = 1024, .spare_words = 32, .bus_width = 16});
  h.ExpectError([&] { h.Create(kId); }, 553, "device data width specified niether 16 nor 8!?");
}

TEST(MagellanNavSkipScheme, WithoutHostMemoryThereIsNoList) {
  SchemeHarness h({.main_words = 1024, .spare_words = 32, .bus_width = 16});
  auto& x = h.Construct(kId);
  h.host().fail_alloc_at_least(128);
  x.Initialize();  // no list, so no width test either
  EXPECT_TRUE(x.HasSpecialBBmark());
  EXPECT_EQ(x.GetSpecialBBmark(), nullptr);
}

}  // namespace
