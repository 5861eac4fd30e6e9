// "Skip With Monahans ECC": the skip layout on BadBlockMgr itself, every page from the image.
#include "bbm/schemes/BBMgr_Skip_Monahans_ECC.h"

#include <gtest/gtest.h>

#include "bbm/schemes/BBMgr_Skip.h"
#include "image_pages.h"
#include "skip_cases.h"

namespace {

constexpr u32 kId = 192;

TEST(SkipMonahansEccScheme, LayoutPerSocketAndImagePagesUnchanged) {
  bbmtest::SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  BadBlockMgr& x = h.Create(kId);
  EXPECT_EQ(dynamic_cast<BBMgr_Skip*>(&x), nullptr);  // not the skip class: its own chain
  skipcases::ExpectSkipLayout(h);

  // Bad blocks 3 and 4: image block 3 passes both (two passes of the walk).
  const bbmtest::SocketLists bad = {{{3, 4}, {}, {7}, {39}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto map = h.Translation();
  EXPECT_EQ(map[0][3], 5u);
  imagepages::ExpectImagePages(h, map, h.Program());
}

TEST(SkipMonahansEccScheme, BlockCounts) {
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 1024, .max_bad = 40});
  bbmtest::SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1000, .max_bad = 40});
  EXPECT_EQ(h.Construct(kId).NumBlocksReadGet(), 984u);
}

}  // namespace
