// The Techsonic Mode4 scheme: table pages, block counts, translation and selection.
#include "bbm/schemes/BBMgr_MODE4.h"

#include <gtest/gtest.h>

#include "table_block_cases.h"

namespace {

using bbmtest::SchemeHarness;

const tablecases::TableScheme kMode4{53, "BBMgr_MODE4", "NAND128MMODE4", 1};

TABLE_BLOCK_CASES(Mode4Scheme, kMode4)

TEST(Mode4Scheme, CountsAndTranslation) {
  tablecases::CountsAndTranslation(kMode4,
                                   {
                                       // K = 0: the table block N - 1 goes to the first good block.
                                       {0, 20, 21, 20, {3, 4, 5, 0}, {1, 2, 3, 0}},
                                       {0, 64, 61, 60, {3, 4, 5, 0}, {1, 2, 3, 0}},
                                       // K = 3: no table; logical 0 goes to good-block rank 4.
                                       {3, 20, 20, 20, {6, 7, 8, 25}, {4, 5, 6, 23}},
                                       {3, 64, 57, 57, {6, 7, 8, 62}, {4, 5, 6, 60}},
                                   });
}

TEST(Mode4Scheme, SelectsNothingAtInitialize) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 20, .max_bad = 4});
  h.Create(kMode4.id);
  EXPECT_TRUE(h.BlockSelectLog().empty());
}

TEST(Mode4Scheme, ProgramsTheWholeImageAndTheTable) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 6, .max_bad = 4});
  h.Create(kMode4.id);
  ASSERT_FALSE(h.Scan({{{3}, {}, {}, {}}}));
  const auto dev = h.Program();
  // Image blocks 0 .. 5 on good-block ranks 1 .. 6, the table in the first good block.
  EXPECT_EQ(dev[0].size(), 7u * 4);
  EXPECT_EQ(dev[0].at({0, 1}), tablecases::ExpectedTable(kMode4, {3}, 528, 528));
  EXPECT_EQ(dev[0].at({7, 0}), h.ImagePage(5, 0));
}

TEST(Mode4Scheme, WithAnOffsetEveryPageIsCommonImageData) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 6, .max_bad = 4});
  h.host().set_param("device blocks offset", 2);
  auto& x = h.Create(kMode4.id);
  ASSERT_FALSE(h.Scan({{{4}, {}, {}, {}}}));
  ImagePageInfo info = h.Window();
  for (u32 b = 0; b < x.NumBlocksProgGet(); ++b) {
    u8* data[4] = {};
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::per_socket;
    x.PageDataGet(b, 0, mode, data, info);
    EXPECT_EQ(mode, BadBlockMgr::common);
  }
  const auto dev = h.Program();
  // Logical 0 goes to good-block rank 3 (block 3), logical 1 past bad block 4 to block 5.
  EXPECT_EQ(dev[0].at({3, 0}), h.ImagePage(0, 0));
  EXPECT_EQ(dev[0].at({5, 0}), h.ImagePage(1, 0));
}

}  // namespace
