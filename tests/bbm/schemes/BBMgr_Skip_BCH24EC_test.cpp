// "Skip BCH24-EC": the plain skip scheme under a class of its own, every page (the BCH code in
// its spare area included) from the image.
#include "bbm/schemes/BBMgr_Skip_BCH24EC.h"

#include <gtest/gtest.h>

#include "image_pages.h"
#include "skip_cases.h"

namespace {

constexpr u32 kId = 251;

TEST(SkipBch24Scheme, LayoutPerSocketAndImagePagesUnchanged) {
  bbmtest::SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  h.Create(kId);
  skipcases::ExpectSkipLayout(h);
  const bbmtest::SocketLists bad = {{{1, 2}, {}, {20}, {5, 6, 7}}};
  ASSERT_FALSE(h.Scan(bad));
  imagepages::ExpectImagePages(h, h.Translation(), h.Program());
}

TEST(SkipBch24Scheme, BlockCounts) {
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 2048, .max_bad = 40});
}

}  // namespace
