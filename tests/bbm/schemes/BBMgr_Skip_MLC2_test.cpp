// "Skip bad blocks MLC2": the skip layout, and the pages of image block 0 it holds back.
#include "bbm/schemes/BBMgr_Skip_MLC2.h"

#include <gtest/gtest.h>

#include "mlc_cases.h"

namespace {

constexpr u32 kId = 138;

TEST(SkipMlc2Scheme, LayoutPerSocket) {
  bbmtest::SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  h.Create(kId);
  skipcases::ExpectSkipLayout(h);
}

TEST(SkipMlc2Scheme, BlockCounts) {
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 1024, .max_bad = 20});
}

TEST(SkipMlc2Scheme, PagesOfBlockZeroHeldBack) {
  mlccases::ExpectBlock0Holes(kId, {4, 5, 6, 7, 8, 9, 126, 127});
}

}  // namespace
