// "Skip Bad Blocks for MLC": the skip layout, and the pages of image block 0 it holds back.
#include "bbm/schemes/BBMgr_Skip_MLC.h"

#include <gtest/gtest.h>

#include "mlc_cases.h"

namespace {

constexpr u32 kId = 98;

TEST(SkipMlcScheme, LayoutPerSocket) {
  bbmtest::SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  h.Create(kId);
  skipcases::ExpectSkipLayout(h);
}

TEST(SkipMlcScheme, BlockCounts) {
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 1024, .max_bad = 20});
}

TEST(SkipMlcScheme, PagesOfBlockZeroHeldBack) {
  mlccases::ExpectBlock0Holes(kId, {2, 3, 4, 5, 126, 127});
}

}  // namespace
