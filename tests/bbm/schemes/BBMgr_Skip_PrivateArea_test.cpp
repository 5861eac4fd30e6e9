// "Skip Bad Blocks within PrivateArea": the skip layout over the first "Blocks of Private Area"
// image blocks of a large-page device.
#include "bbm/schemes/BBMgr_Skip_PrivateArea.h"

#include <gtest/gtest.h>

#include "platform/ose/ose.h"
#include "skip_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;

constexpr u32 kId = 107;
constexpr const char* kParam = "Blocks of Private Area";

Geometry Large(u32 dev, u32 img, u32 max) {
  return {.dev_blocks = dev,
          .img_blocks = img,
          .pages_per_block = 2,
          .max_bad = max,
          .main_words = 2048,
          .spare_words = 64};
}

TEST(SkipPrivateAreaScheme, LayoutPerSocket) {
  SchemeHarness h(Large(40, 40, 5));
  h.host().set_param(kParam, 35);
  ose::console_clear();
  h.Create(kId);
  EXPECT_NE(ose::console_text().find("BBMgr_Skip_PRA::Initialize ()\nBadBlockMgr: _BB_DEBUG "
                                     "defined, parameterchecks are enabled\nBlocks of Private "
                                     "Area=#35\n"),
            std::string::npos);
  skipcases::ExpectSkipLayout(h);
}

TEST(SkipPrivateAreaScheme, ThePrivateAreaLimitsTheBlocksProgrammed) {
  {
    // Bad blocks inside the private area shift its blocks upwards, past its last block.
    SchemeHarness h(Large(64, 100, 8));
    h.host().set_param(kParam, 10);
    h.Create(kId);
    h.ExpectLayout({{{{3, 4}, {}, {9}, {}}},
                    {{{0, 1, 2, 5, 6, 7, 8, 9, 10, 11},
                      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                      {0, 1, 2, 3, 4, 5, 6, 7, 8, 10},
                      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}},
                    bbmtest::Layout::kTranslates});
  }
  struct Case {
    u32 img, priv, prog;
  };
  for (const Case c : {Case{20, 33, 20}, Case{100, 33, 33}, Case{33, 33, 33}}) {
    SchemeHarness g(Large(64, c.img, 8));
    g.host().set_param(kParam, c.priv);
    auto& x = g.Create(kId);
    EXPECT_EQ(x.NumBlocksProgGet(), c.prog);
    EXPECT_EQ(x.NumBlocksReadGet(), c.prog);
  }
}

TEST(SkipPrivateAreaScheme, ParameterAndGeometryErrors) {
  {
    SchemeHarness h(Large(1024, 1024, 20));
    h.host().set_param(kParam, 1004);
    EXPECT_EQ(h.Create(kId).NumBlocksProgGet(), 1004u);
    h.host().set_param(kParam, 1005);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "the value of 'Blocks of Private Area' is over range!");
    h.host().clear_param(kParam);
    h.ExpectError([&] { h.Create(kId); }, 553, "Missed Special Feature 'Blocks of Private Area'");
  }
  SchemeHarness small({.spare_words = 16});
  small.host().set_param(kParam, 4);
  small.ExpectError([&] { small.Create(kId); }, 553,
                    "Only Large page devices supportted by this BBM now");
}

}  // namespace
