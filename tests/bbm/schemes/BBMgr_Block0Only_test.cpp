// "Block 0 Only": the skip scheme that selects only block 0 of the device for programming and
// holds nothing back for bad blocks.
#include "bbm/schemes/BBMgr_Block0Only.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_pages.h"
#include "platform/ose/ose.h"
#include "skip_cases.h"

namespace {

constexpr u32 kId = 209;

TEST(Block0OnlyScheme, SelectsBlockZeroAndDeselectsAllButTheLastBlock) {
  struct Case {
    u32 dev;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {2, {"1:0:1", "done"}},
      {3, {"1:0:1", "1:1:0", "done"}},
      {6, {"1:0:1", "1:1:0", "1:2:0", "1:3:0", "1:4:0", "done"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dev);
    bbmtest::SchemeHarness h({.dev_blocks = c.dev, .img_blocks = c.dev, .max_bad = 1});
    ose::console_clear();
    h.Create(kId);
    EXPECT_EQ(h.BlockSelectLog(), c.log);
    const std::string console = ose::console_text();
    EXPECT_EQ(console.find("BBMgr_Block0OnlyType: construct\n"), 0u) << console;
    EXPECT_NE(console.find("*******RirEdur was built at "), std::string::npos) << console;
  }
  bbmtest::SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024, .max_bad = 20});
  h.Create(kId);
  const auto& log = h.BlockSelectLog();
  ASSERT_EQ(log.size(), 1024u);  // block 0, blocks 1 to 1022, done
  EXPECT_EQ(log[1022], "1:1022:0");
  EXPECT_EQ(log[1023], "done");
}

TEST(Block0OnlyScheme, CountsHoldNothingBack) {
  struct Case {
    u32 img, prog;
  };
  for (const Case c : {Case{4, 4}, Case{1024, 1024}, Case{2000, 1024}}) {
    bbmtest::SchemeHarness h({.dev_blocks = 1024, .img_blocks = c.img, .max_bad = 20});
    BadBlockMgr& x = h.Construct(kId);
    EXPECT_EQ(x.NumBlocksProgGet(), c.prog) << c.img;
    EXPECT_EQ(x.NumBlocksReadGet(), c.prog) << c.img;
  }
}

// The skip walk translates every block; a program job writes only the selected ones: block 0,
// and the last device block, which the scheme leaves as the host had it (here selected).
TEST(Block0OnlyScheme, OnlyTheSelectedBlocksAreProgrammed) {
  bbmtest::SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .max_bad = 4});
  h.Create(kId);
  const bbmtest::SocketLists bad = {{{}, {3}, {}, {15}}};
  ASSERT_FALSE(h.Scan(bad));
  // Socket 3's image block 15 runs past the device; the others' lands on block 15.
  u32 phys[4] = {};
  h.ExpectError([&] { h.scheme().BlockNumTranslate(15, phys); }, 40, "");
  EXPECT_EQ(skipcases::SkipMaps(bad, 15), h.Translation(15));

  h.host().select_block(1, 15, false);
  const auto dev = h.Program();
  bbmtest::SocketLists block0;
  for (auto& m : block0) m = {0};
  imagepages::ExpectImagePages(h, block0, dev);
}

TEST(Block0OnlyScheme, BadBlockZeroFailsTheSocket) {
  bbmtest::SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .max_bad = 4});
  h.Create(kId);
  EXPECT_FALSE(h.Scan({{{}, {0}, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("Block 0 is bad on Skt3"));
  ASSERT_EQ(h.host().socket_fails().size(), 1u);
  EXPECT_EQ(h.host().socket_fails()[0].mask, 0x2u);
}

}  // namespace
