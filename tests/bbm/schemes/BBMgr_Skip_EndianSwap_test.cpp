// "BBM Skip Endian SWap": the plain skip layout under its own name; pages and maps are those of
// "Skip Bad Blocks", byte for byte.
#include "bbm/schemes/BBMgr_Skip_EndianSwap.h"

#include <gtest/gtest.h>

#include "renamed_schemes.h"
#include "skip_cases.h"

namespace {

constexpr u32 kId = 0x159;

TEST(SkipEndianSwapScheme, SkipLayout) {
  bbmtest::SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  h.Create(kId);
  skipcases::ExpectSkipLayout(h);
}

TEST(SkipEndianSwapScheme, SameBytesAsSkipBadBlocks) {
  const bbmtest::Geometry g{.dev_blocks = 40, .img_blocks = 36, .max_bad = 5, .bus_width = 16};
  const bbmtest::SocketLists bad = {{{}, {3, 4}, {39}, {1, 10, 20}}};
  const renamed::Seen mine = renamed::Run(kId, g, bad);
  ASSERT_FALSE(mine.devices[3].empty());
  EXPECT_TRUE(mine == renamed::Run(1, g, bad)) << "no byte is swapped by this scheme";
}

}  // namespace
