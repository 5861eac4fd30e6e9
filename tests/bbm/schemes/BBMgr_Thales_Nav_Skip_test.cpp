// "Thales Navigation Skip": the plain skip layout of its own.
#include "bbm/schemes/BBMgr_Thales_Nav_Skip.h"

#include <gtest/gtest.h>

#include "skip_cases.h"

namespace {

constexpr u32 kId = 23;

TEST(ThalesNavSkipScheme, LayoutPerSocket) {
  bbmtest::SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  h.Create(kId);
  skipcases::ExpectSkipLayout(h);
  EXPECT_FALSE(h.scheme().HasSpecialBBmark());
}

TEST(ThalesNavSkipScheme, BlockCounts) {
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 1024, .max_bad = 20});
}

}  // namespace
