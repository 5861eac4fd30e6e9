// "Skip bad blocks MLC4": the skip layout, and the pages of image block 0 it holds back.
#include "bbm/schemes/BBMgr_Skip_MLC4.h"

#include <gtest/gtest.h>

#include "mlc_cases.h"

namespace {

constexpr u32 kId = 176;

TEST(SkipMlc4Scheme, LayoutPerSocket) {
  bbmtest::SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  h.Create(kId);
  skipcases::ExpectSkipLayout(h);
}

TEST(SkipMlc4Scheme, BlockCounts) {
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 1024, .max_bad = 20});
}

TEST(SkipMlc4Scheme, PagesOfBlockZeroHeldBack) {
  mlccases::ExpectBlock0Holes(kId, {4, 5, 6, 7, 8, 9, 126, 127});
}

}  // namespace
