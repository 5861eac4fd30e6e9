// SKIP OMAP4FX7500: the skip layout with image block 0 always on block 0.
#include "bbm/schemes/BBMgr_SKIP_OMAP4FX7500.h"

#include <gtest/gtest.h>

#include "skip_cases.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;

constexpr u32 kId = 228;

TEST(SkipOmap4Fx7500Scheme, TheSkipRuleAboveBlock0) {
  {
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 60, .max_bad = 4});
    h.Create(kId);
    skipcases::ExpectSkipLayout(h);
  }
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 64, .max_bad = 4});
}

TEST(SkipOmap4Fx7500Scheme, Block0StaysOnBlock0) {
  SchemeHarness h({.dev_blocks = 32, .img_blocks = 32, .max_bad = 4});
  BadBlockMgr& x = h.Create(kId);
  // Bad blocks 3 and 4 on socket 0: image block 3 on block 5 there, on 3 elsewhere; block 0
  // everywhere on block 0.
  ASSERT_FALSE(h.Scan({{{3, 4}, {}, {}, {}}}));
  u32 phys[4] = {};
  x.BlockNumTranslate(3, phys);
  EXPECT_EQ(phys[0], 5u);
  EXPECT_EQ(phys[1], 3u);
  x.BlockNumTranslate(0, phys);
  EXPECT_EQ(phys[0], 0u);

  // A bad block 0 on socket 1: still block 0 (the plain skip scheme gives block 1), and the
  // framework's check reports the block.
  h.host().clear_log();
  EXPECT_FALSE(h.Scan({{{}, {0}, {}, {}}}));
  EXPECT_EQ(h.host().log().back(), "Block 0 is bad on Skt3");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  u32 all_bad[4] = {};
  x.BlockNumTranslate(0, all_bad);
  EXPECT_EQ(all_bad[1], 0u);
  h.as<BBMgr_SKIP_OMAP4FX7500>().BlockNumTranslate(1, phys, 0);
  EXPECT_EQ(phys[1], 2u);
}

}  // namespace
