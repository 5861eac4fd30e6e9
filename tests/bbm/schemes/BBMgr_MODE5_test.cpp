// The Techsonic Mode5 scheme: table pages, block counts, translation and selection.
#include "bbm/schemes/BBMgr_MODE5.h"

#include <gtest/gtest.h>

#include "table_block_cases.h"

namespace {

using bbmtest::SchemeHarness;

const tablecases::TableScheme kMode5{72, "BBMgr_MODE5", "NAND002GMODE5", 2};

TABLE_BLOCK_CASES(Mode5Scheme, kMode5)

TEST(Mode5Scheme, CountsAndTranslation) {
  tablecases::CountsAndTranslation(
      kMode5, {
                  // K = 0: an image smaller than the space ends in the table block.
                  {0, 20, 20, 20, {3, 4, 5, 0}, {1, 2, 3, 0}},
                  {0, 64, 61, 60, {3, 4, 5, 0}, {1, 2, 3, 0}},
                  {3, 20, 20, 20, {6, 7, 8, 25}, {4, 5, 6, 23}},
                  {3, 64, 57, 57, {6, 7, 8, 62}, {4, 5, 6, 60}},
              });
}

TEST(Mode5Scheme, SelectsTheTableBlockAtInitialize) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 20, .max_bad = 4});
  h.Create(kMode5.id);
  EXPECT_EQ(h.BlockSelectLog(), (std::vector<std::string>{"1:19:1", "0:19:1", "done"}));
}

TEST(Mode5Scheme, TableTakesTheLastImageBlocksPlace) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 6, .max_bad = 4});
  h.Create(kMode5.id);
  ASSERT_FALSE(h.Scan({{{3}, {}, {}, {}}}));
  const auto dev = h.Program();
  // Logical 0 .. 4 are image blocks 0 .. 4 on good-block ranks 1 .. 5; logical 5 is the table.
  EXPECT_EQ(dev[0].size(), 6u * 4);
  EXPECT_EQ(dev[0].at({0, 1}), tablecases::ExpectedTable(kMode5, {3}, 528, 528));
  EXPECT_EQ(dev[0].at({6, 2}), h.ImagePage(4, 2));
  EXPECT_EQ(dev[0].count({7, 0}), 0u);  // image block 5 is not programmed anywhere
  EXPECT_EQ(dev[1].at({5, 0}), h.ImagePage(4, 0));
}

}  // namespace
