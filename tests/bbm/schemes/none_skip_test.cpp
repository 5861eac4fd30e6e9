// The None and Skip schemes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/schemes/BBMgr_None.h"
#include "bbm/schemes/BBMgr_Skip.h"
#include "platform/ose/ose.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::CatchHostError;
using bbmtest::SchemeHarness;

TEST(NoneScheme, SameBlockEverywhereAndNoChecks) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 100});
  auto& x = h.Create(0);
  EXPECT_EQ(x.NumBlocksProgGet(), 64u);
  EXPECT_EQ(x.NumBlocksReadGet(), 100u);
  EXPECT_FALSE(h.Scan({{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0}, {}, {5}}}));
  EXPECT_TRUE(h.host().socket_fails().empty());
  const auto map = h.Translation(64);
  for (u32 s = 0; s < 4; ++s)
    for (u32 b = 0; b < 64; ++b) ASSERT_EQ(map[s][b], b);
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
}

TEST(NoneScheme, DestructorLines) {
  SchemeHarness h;
  h.Create(0);
  ose::console_clear();
  h.Destroy();
  EXPECT_EQ(ose::console_text(), "BBMgr_None: dtor\nBadBlockMgr: dtor\n");
}

TEST(SkipScheme, TranslationPerSocket) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 10, .max_bad = 8});
  h.Create(1);
  ASSERT_FALSE(h.Scan({{{1, 2}, {3, 4}, {}, {5, 9, 10, 11}}}));
  const auto map = h.Translation();
  EXPECT_EQ(map[0], (std::vector<u32>{0, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(map[1], (std::vector<u32>{0, 1, 2, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(map[2], (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(map[3], (std::vector<u32>{0, 1, 2, 3, 4, 6, 7, 8, 12, 13}));
}

TEST(SkipScheme, RunningPastTheDeviceFailsOnEverySocket) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
  auto& x = h.Create(1);
  h.Report({{{}, {}, {}, {60, 61}}});
  h.SetActiveSockets(0x7);  // the socket concerned has no device, and still fails
  u32 phys[4] = {};
  const auto e = CatchHostError([&] { x.BlockNumTranslate(62, phys); });
  EXPECT_EQ(e.number, 40u);
  EXPECT_EQ(e.file, "..\\BBMgr_Skip");
  EXPECT_EQ(e.text, "");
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

TEST(SkipScheme, DestructorLines) {
  SchemeHarness h;
  h.Create(1);
  ose::console_clear();
  h.Destroy();
  EXPECT_EQ(ose::console_text(), "BBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
}

}  // namespace
