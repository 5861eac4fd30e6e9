// The None scheme: every image block at its own block number, bad or not.
#include "bbm/schemes/BBMgr_None.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;

std::vector<u32> Identity(u32 n) {
  std::vector<u32> v(n);
  std::iota(v.begin(), v.end(), 0u);
  return v;
}

TEST(NoneScheme, SameBlockEverywhereAndNoChecks) {
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 20, .max_bad = 2});
  h.AllowBadTarget("None writes every block where the image has it, bad or not");
  auto& x = h.Create(0);
  EXPECT_EQ(x.NumBlocksReadGet(), 20u);
  // More bad blocks than the allowance, block 0 among them: no socket fails.
  h.ExpectLayout({{{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0}, {}, {5}}},
                  bbmtest::Same(Identity(16)),
                  Layout::kTranslates});
  EXPECT_TRUE(h.host().socket_fails().empty());
  EXPECT_EQ(h.Program()[0].count({3, 0}), 1u);
}

TEST(NoneScheme, MarkerOffsetForLargePages) {
  for (u32 value : {1u, 2u}) {
    SchemeHarness h({.main_words = 2048, .spare_words = 64});
    h.host().set_param("Bad Block Marker Offset", value);
    EXPECT_EQ(h.Construct(0).GetBadBlockMarkOffset(), value == 1 ? 48u : 0u);
  }
  SchemeHarness h;  // 512 words: only the value 1 is refused
  h.host().set_param("Bad Block Marker Offset", 0);
  EXPECT_EQ(h.Construct(0).GetBadBlockMarkOffset(), 0u);
  h.host().set_param("Bad Block Marker Offset", 1);
  h.ExpectError([&] { h.Construct(0); }, 553, "Invalid setting for \"BB Marker Offset\"");
}

}  // namespace
