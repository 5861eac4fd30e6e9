// The Skip scheme: image block n in the (n+1)-th good block of each socket.
#include "bbm/schemes/BBMgr_Skip.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;

TEST(SkipScheme, LayoutPerSocket) {
  // 10 blocks, allowance 3: seven image blocks are programmed.
  SchemeHarness h({.dev_blocks = 10, .img_blocks = 10, .max_bad = 3});
  h.Create(1);
  const std::vector<Layout> cases = {
      {{}, bbmtest::Same({0, 1, 2, 3, 4, 5, 6}), Layout::kTranslates},
      // Bad blocks past the last image block shift nothing, yet the next block runs out.
      {{{{1, 2}, {0}, {}, {7, 8, 9}}},
       {{{0, 3, 4, 5, 6, 7, 8},
         {1, 2, 3, 4, 5, 6, 7},
         {0, 1, 2, 3, 4, 5, 6},
         {0, 1, 2, 3, 4, 5, 6}}},
       Layout::kError40},
      // The most bad blocks a device may have: the last image block on the last device block.
      {{{{3, 5, 8}, {0, 1, 2}, {6}, {}}},
       {{{0, 1, 2, 4, 6, 7, 9},
         {3, 4, 5, 6, 7, 8, 9},
         {0, 1, 2, 3, 4, 5, 7},
         {0, 1, 2, 3, 4, 5, 6}}},
       Layout::kError40},
  };
  for (const Layout& c : cases) h.ExpectLayout(c);
}

TEST(SkipScheme, RunningPastTheDeviceFailsOnEverySocket) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
  auto& x = h.Create(1);
  h.Report({{{}, {}, {}, {60, 61}}});
  h.SetActiveSockets(0x7);  // the socket concerned has no device, and still fails
  u32 phys[4] = {};
  h.ExpectError([&] { x.BlockNumTranslate(62, phys); }, 40, "");
  x.BlockNumTranslate(61, phys);
  EXPECT_EQ(phys[3], 63u);
}

TEST(SkipScheme, BlockCounts) {
  struct Case {
    u32 dev, img, max, prog;
  };
  for (const Case c :
       {Case{2048, 5000, 40, 2008}, Case{2048, 100, 40, 100}, Case{2048, 2008, 40, 2008}}) {
    SchemeHarness h({.dev_blocks = c.dev, .img_blocks = c.img, .max_bad = c.max});
    auto& x = h.Construct(1);
    EXPECT_EQ(x.NumBlocksProgGet(), c.prog);
    EXPECT_EQ(x.NumBlocksReadGet(), c.prog);
  }
}

// A family member that changes only the first block and the count: the two-argument form and
// NumBlocksReadGet follow it through the table.
class FromTen : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 blk, u32* phys, u32 from) override {
    BBMgr_Skip::BlockNumTranslate(blk + 10, phys, from + 10);
  }
  u32 NumBlocksProgGet() override { return 7; }
};

TEST(SkipScheme, SubclassesChangeTheWalkThroughTheTable) {
  SchemeHarness h;
  const auto p = h.Params();
  FromTen x(p.numDevBlocks, p.numImgBlocks, p.pagesPerBlock, p.maxBadBlocks, p.mainWords,
            p.spareWords, p.progApi, p.busWidth, 0, 0, 0, 0, 0, 0);
  x.Initialize();
  x.NewDevicesNotify();
  x.ReportBadBlock(0x1, 5);  // below the walk's first block: no effect
  x.ReportBadBlock(0x1, 10);
  u32 phys[4] = {};
  BadBlockMgr& base = x;
  base.BlockNumTranslate(0, phys);
  EXPECT_EQ(phys[0], 11u);
  EXPECT_EQ(phys[1], 10u);
  EXPECT_EQ(base.NumBlocksReadGet(), 7u);
}

}  // namespace
