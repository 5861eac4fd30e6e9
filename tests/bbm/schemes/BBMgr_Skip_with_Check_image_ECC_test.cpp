// Skip with Check image ECC: the skip layout with image block 0 always on block 0, a tolerated
// bad block 0, and the scheme-style erase.
#include "bbm/schemes/BBMgr_Skip_with_Check_image_ECC.h"

#include <gtest/gtest.h>

#include "skip_cases.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;

constexpr u32 kId = 254;

TEST(SkipCheckImageEccScheme, TheLayoutPerSocket) {
  SchemeHarness h({.dev_blocks = 32, .img_blocks = 32, .max_bad = 4});
  h.Create(kId);
  h.AllowBadTarget("image block 0 goes to block 0 even where block 0 is bad");
  // Block 0 bad on socket 0: image block 0 stays on block 0, image block 1 lands on block 2 and
  // block 1 gets nothing there.
  const std::vector<bbmtest::SocketLists> cases = {
      {{{0}, {}, {}, {}}},
      {{{0, 2}, {3, 4}, {27}, {28, 29, 30, 31}}},
  };
  for (const auto& bad : cases) {
    Layout c{bad, skipcases::SkipMaps(bad, 28)};
    for (auto& m : c.map) m[0] = 0;
    h.ExpectLayout(c);
  }
  EXPECT_TRUE(h.host().socket_fails().empty());
  const auto dev = h.Program();
  EXPECT_EQ(dev[3].at({0, 0}), h.ImagePage(0, 0));
  // Past the device: error 40 from this scheme's file, for the first socket that runs out.
  ASSERT_FALSE(h.Scan({{{}, {}, {}, {28, 29, 30, 31}}}));
  u32 phys[4] = {};
  h.ExpectError([&] { h.scheme().BlockNumTranslate(28, phys); }, 40, "");
  EXPECT_TRUE(h.scheme().NeedBBMStyleErase());
}

TEST(SkipCheckImageEccScheme, TheCheckOfTheBadBlocksRead) {
  struct Case {
    const char* what;
    u32 good_start, good_size;
    bbmtest::SocketLists bad;
    std::vector<std::string> lines;
    std::vector<u32> masks;
  };
  const std::vector<Case> cases = {
      {"block 0 bad, no required area", 0, 0, {{{0}, {}, {}, {}}}, {}, {}},
      {"block 0 bad inside a required area from 0", 0, 4, {{{0}, {}, {}, {}}}, {}, {}},
      {"block 2 bad inside it",
       0,
       4,
       {{{0, 2}, {}, {}, {3}}},
       {"Bad block in Required good block area on Skt4",
        "Bad block in Required good block area on Skt1"},
       {0x1, 0x8}},
      {"the allowance exactly", 0, 0, {{{}, {1, 2, 3, 4}, {}, {}}}, {}, {}},
      {"one more",
       0,
       0,
       {{{}, {1, 2, 3, 4, 5}, {}, {}}},
       {"To many bad blocks on Skt3, need:6 blocks"},
       {0x2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h({.dev_blocks = 32, .img_blocks = 32, .max_bad = 4});
    h.host().set_param("Required good block area: Start block", c.good_start);
    h.host().set_param("Required good block area: Number of blocks", c.good_size);
    h.Create(kId);
    h.host().clear_log();
    EXPECT_FALSE(h.Scan(c.bad));
    std::vector<std::string> got;
    for (const auto& l : h.host().log())
      if (l.find("on Skt") != std::string::npos && l.rfind("Skt", 0) != 0) got.push_back(l);
    EXPECT_EQ(got, c.lines);
    std::vector<u32> masks;
    for (const auto& f : h.host().socket_fails()) {
      EXPECT_EQ(f, (host::SocketFailRecord{AlgorithmTypes::DEV_OP_MISC, f.mask, 0, 1}));
      masks.push_back(f.mask);
    }
    EXPECT_EQ(masks, c.masks);
    if (c.what == std::string("one more")) {
      EXPECT_EQ(h.scheme().m_bb_count[1], 4u);
      h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
      EXPECT_TRUE(h.Scan(c.bad));
    }
  }
}

TEST(SkipCheckImageEccScheme, TheSkipRuleAndCountsAboveBlock0) {
  {
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 60, .max_bad = 4});
    h.Create(kId);
    skipcases::ExpectSkipLayout(h);
  }
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 64, .max_bad = 4});
  // An allowance above the device's blocks wraps: the image's blocks.
  SchemeHarness w({.dev_blocks = 32, .img_blocks = 30, .max_bad = 40});
  EXPECT_EQ(w.Create(kId).NumBlocksProgGet(), 30u);
}

}  // namespace
