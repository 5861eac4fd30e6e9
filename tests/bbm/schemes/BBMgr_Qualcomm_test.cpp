// The Qualcomm MSM6100 scheme: the skip layout, and the base its family derives from.
#include "bbm/schemes/BBMgr_Qualcomm.h"

#include <gtest/gtest.h>

#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;

constexpr u32 kQualcomm = 6;

TEST(QualcommScheme, SkipLayoutPerSocket) {
  SchemeHarness h({.dev_blocks = 10, .img_blocks = 10, .max_bad = 3});
  h.Create(kQualcomm);
  const std::vector<Layout> cases = {
      {{}, bbmtest::Same({0, 1, 2, 3, 4, 5, 6}), Layout::kTranslates},
      // Socket 0's bad blocks 2 and 3 move its image block 2 to block 4, nobody else's.
      {{{{2, 3}, {}, {}, {}}},
       {{{0, 1, 4, 5, 6, 7, 8},
         {0, 1, 2, 3, 4, 5, 6},
         {0, 1, 2, 3, 4, 5, 6},
         {0, 1, 2, 3, 4, 5, 6}}},
       Layout::kTranslates},
      // The whole allowance below the last image block: it lands on the last device block.
      {{{{}, {}, {0, 4, 9}, {1, 2, 3}}},
       {{{0, 1, 2, 3, 4, 5, 6},
         {0, 1, 2, 3, 4, 5, 6},
         {1, 2, 3, 5, 6, 7, 8},
         {0, 4, 5, 6, 7, 8, 9}}},
       Layout::kError40},
  };
  for (const Layout& c : cases) h.ExpectLayout(c);
}

TEST(QualcommScheme, NewImageDataChangesNothing) {
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .max_bad = 4});
  BadBlockMgr& x = h.Construct(kQualcomm);
  x.NewImageDataNotify();  // before Initialize: nothing to touch yet
  x.Initialize();
  ASSERT_FALSE(h.Scan({{{1}, {}, {}, {}}}));
  const auto before = h.Translation();
  for (int i = 0; i < 3; ++i) x.NewImageDataNotify();
  EXPECT_EQ(h.Translation(), before);
  EXPECT_EQ(before[0][1], 2u);
}

// The family's classes put their members right behind the base's, and see the base's members
// exactly as the base constructor set them.
TEST(QualcommScheme, AddsNoDataToTheBase) {
  static_assert(sizeof(BBMgr_Qualcomm) == sizeof(BadBlockMgr));
  SchemeHarness h({.dev_blocks = 32, .img_blocks = 20, .max_bad = 5, .bus_width = 16});
  BadBlockMgr& x = h.Construct(kQualcomm);
  EXPECT_EQ(x.m_dev_blocks, 32u);
  EXPECT_EQ(x.m_img_blocks, 20u);
  EXPECT_EQ(x.m_blk_bad_max, 5u);
  EXPECT_EQ(x.m_page_size, 512u);
  EXPECT_EQ(x.m_spare_size, 16u);
  EXPECT_EQ(x.m_dev_word_size, 2);
  EXPECT_EQ(x.m_page_sz_bytes, 1056u);
  EXPECT_EQ(x.m_prog_spare, 0u);
  EXPECT_EQ(x.NumBlocksProgGet(), 20u);
  EXPECT_EQ(x.NumBlocksReadGet(), 20u);
}

}  // namespace
