// None_IgnoreBB: one-to-one, a socket's bad blocks left out on that socket only, no checks.
#include "bbm/schemes/BBMgr_None_IgnoreBB.h"

#include <gtest/gtest.h>

#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;

constexpr u32 kId = 273;

std::vector<u32> OneToOne(u32 n, const std::vector<u32>& zeroed = {}) {
  std::vector<u32> v(n);
  for (u32 b = 0; b < n; ++b) v[b] = b;
  for (u32 b : zeroed) v[b] = 0;
  return v;
}

TEST(NoneIgnoreBbScheme, BadBlocksAreLeftOutWhereTheyAre) {
  SchemeHarness h({.dev_blocks = 32, .img_blocks = 32, .max_bad = 4});
  BadBlockMgr& x = h.Create(kId);
  // Bad block 7 on socket 2; block 0 in socket 3's list is programmed all the same; more bad
  // blocks than the allowance, and block 0, fail nothing.
  const bbmtest::SocketLists bad = {{{}, {1, 2, 3, 4, 5, 6}, {7}, {0, 31}}};
  h.AllowBadTarget("block 0 is programmed even when it is bad");
  h.ExpectLayout(
      {bad, {OneToOne(32), OneToOne(32, {1, 2, 3, 4, 5}), OneToOne(32, {7}), OneToOne(32, {31})}});
  EXPECT_TRUE(h.host().socket_fails().empty());

  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  x.PageDataGet(7, 2, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  EXPECT_EQ(data[2], nullptr);
  EXPECT_NE(data[0], nullptr);
  EXPECT_EQ(data[0], data[3]);
  const auto dev = h.Program();
  EXPECT_EQ(dev[2].count({7, 0}), 0u);
  EXPECT_EQ(dev[2].count({0, 0}), 1u);
  EXPECT_EQ(dev[3].at({0, 0}), h.ImagePage(0, 0));
  EXPECT_EQ(dev[1].at({6, 1}), h.ImagePage(6, 1));
  // The framework's list holds at most the allowance + 1 blocks: socket 1's sixth bad block
  // falls off its list and is programmed.
  EXPECT_EQ(dev[1].count({5, 0}), 0u);
  EXPECT_EQ(dev[1].count({6, 0}), 1u);
  u32 phys[4] = {};
  x.BlockNumTranslate(32, phys);  // past the maps
  EXPECT_EQ(phys[0], 0xFFFFFFFFu);
}

TEST(NoneIgnoreBbScheme, CountsMarkOffsetAndAllocation) {
  {
    SchemeHarness h({.dev_blocks = 32, .img_blocks = 40});
    BadBlockMgr& x = h.Create(kId);
    EXPECT_EQ(x.NumBlocksProgGet(), 32u);
    EXPECT_EQ(x.NumBlocksReadGet(), 40u);
    EXPECT_EQ(x.GetBadBlockMarkOffset(), 0u);
  }
  {
    SchemeHarness h({.dev_blocks = 32, .img_blocks = 32});
    h.host().set_param("Bad Block Marker Offset", 2);
    EXPECT_EQ(h.Construct(kId).GetBadBlockMarkOffset(), 0u);
  }
  {
    SchemeHarness h({.dev_blocks = 32, .img_blocks = 32, .main_words = 2048, .spare_words = 64});
    h.host().set_param("Bad Block Marker Offset", 1);
    EXPECT_EQ(h.Construct(kId).GetBadBlockMarkOffset(), 48u);
  }
  {
    SchemeHarness h({.dev_blocks = 32, .img_blocks = 32});
    h.host().set_param("Bad Block Marker Offset", 1);
    h.ExpectError([&] { h.Construct(kId); }, 553, "Invalid setting for \"BB Marker Offset\"");
  }
  SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024});
  h.host().fail_alloc_at_least(4096);
  h.ExpectError([&] { h.Create(kId); }, 553, "Malloc is not successful.");
}

}  // namespace
