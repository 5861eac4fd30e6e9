// "Skip bad blocks MLC3": the skip layout, and blank image pages left erased by a program job.
#include "bbm/schemes/BBMgr_Skip_MLC3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "platform/ose/ose.h"
#include "skip_cases.h"

namespace {

using bbmtest::SchemeHarness;

constexpr u32 kId = 139;
constexpr u32 kProgramJob = 3;

TEST(SkipMlc3Scheme, LayoutPerSocket) {
  SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  h.Create(kId);
  skipcases::ExpectSkipLayout(h);
}

TEST(SkipMlc3Scheme, BlockCounts) {
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 1024, .max_bad = 20});
}

// An image with pages blank or nearly so: page (0, 2) blank, (1, 1) blank but for the last
// spare byte, (2, 3) blank but for the first byte, (3, 0) blank.
struct BlankImage {
  explicit BlankImage(u8 bus_width)
      : h({.dev_blocks = 16,
           .img_blocks = 8,
           .max_bad = 2,
           .main_words = 32,
           .spare_words = 4,
           .bus_width = bus_width}) {
    const u32 pb = h.geometry().page_bytes();
    auto blank = [&](u32 blk, u32 page) {
      auto at = h.image().begin() + std::ptrdiff_t{blk * h.geometry().pages_per_block + page} * pb;
      std::fill_n(at, pb, u8{0xFF});
      return at;
    };
    blank(0, 2);
    blank(1, 1)[pb - 1] = 0xFE;
    blank(2, 3)[0] = 0x00;
    blank(3, 0);
  }
  SchemeHarness h;
};

TEST(SkipMlc3Scheme, BlankPagesAreNotProgrammedByAProgramJob) {
  BlankImage t(8);
  SchemeHarness& h = t.h;
  h.Create(kId);
  h.host().job_op = kProgramJob;
  ASSERT_FALSE(h.Scan({{{1}, {}, {}, {2, 5}}}));
  const auto map = h.Translation();
  ose::console_clear();
  const auto dev = h.Program();
  const std::set<std::pair<u32, u32>> skipped = {{0, 2}, {3, 0}};
  for (u32 s = 0; s < 4; ++s) {
    for (u32 b = 0; b < map[s].size(); ++b) {
      for (u32 p = 0; p < h.geometry().pages_per_block; ++p) {
        const bool programmed = dev[s].count({map[s][b], p}) != 0;
        EXPECT_EQ(programmed, !skipped.count({b, p})) << s << ": " << b << ", " << p;
      }
    }
  }
  EXPECT_EQ(ose::console_text(),
            "Page Skip on Blk = 0, Page = 2\nPage Skip on Blk = 3, Page = 0\n");
  // Verify and read are handed the image page, which the erased page matches.
  ImagePageInfo info = h.Window();
  u8* read = nullptr;
  h.scheme().PageDataGetRead(0, 2, read, info);
  EXPECT_EQ(read, info.data + 2 * h.geometry().page_bytes());
  std::vector<u8> want(h.image().size(), 0xFF);
  std::copy_n(h.image().begin(), std::size_t{map[0].size()} * 4 * h.geometry().page_bytes(),
              want.begin());
  EXPECT_TRUE(h.ReadBack(3, dev) == want);
}

TEST(SkipMlc3Scheme, OtherJobsGetEveryPage) {
  for (const u32 op : {0u, 5u, 10u}) {
    SCOPED_TRACE(op);
    BlankImage t(8);
    t.h.Create(kId);
    t.h.host().job_op = op;
    ASSERT_FALSE(t.h.Scan({}));
    EXPECT_EQ(t.h.Program()[0].size(), 8u * 4u);  // every page of the eight image blocks
  }
}

// On a 16-bit bus the whole page decides, not its first main + spare bytes (half of it): a page
// with data only in its second half is programmed.
TEST(SkipMlc3Scheme, SixteenBitPagesAreBlankOnlyWhenAllOfThemIs) {
  BlankImage t(16);
  SchemeHarness& h = t.h;
  const u32 pb = h.geometry().page_bytes();
  ASSERT_EQ(pb, 72u);
  auto at = h.image().begin() + std::ptrdiff_t{5} * pb;  // image block 1, page 1
  at[pb - 1] = 0xFF;
  at[pb / 2 + 1] = 0x12;  // past the first main + spare (36) bytes
  h.Create(kId);
  h.host().job_op = kProgramJob;
  ASSERT_FALSE(h.Scan({}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].count({0, 2}), 0u);
  EXPECT_EQ(dev[0].count({3, 0}), 0u);
  ASSERT_EQ(dev[0].count({1, 1}), 1u);
  EXPECT_TRUE(dev[0].at({1, 1}) == h.ImagePage(1, 1));
}

}  // namespace
