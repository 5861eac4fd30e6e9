// "Skip With ReedSolomonECC": the skip layout with one block more than the plain scheme, every
// page from the image; the extra block past a shorter image is neither programmed nor read.
#include "bbm/schemes/BBMgr_Skip_With_ReedSolomonECC.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "image_pages.h"
#include "platform/ose/ose.h"
#include "skip_cases.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;
constexpr u32 kId = 242;

TEST(SkipReedSolomonScheme, OneBlockMoreThanTheSkipCapacity) {
  struct Case {
    u32 img, prog;
  };
  for (const Case c : {Case{100, 101}, Case{1004, 1005}, Case{5000, 1005}}) {
    SchemeHarness h({.dev_blocks = 1024, .img_blocks = c.img, .max_bad = 20});
    h.Create(kId);
    auto& x = h.as<BBMgr_Skip_With_ReedSolomonECC>();
    EXPECT_EQ(x.NumBlocksProgGet(), c.prog) << c.img;
    EXPECT_EQ(x.NumBlocksReadGet(), c.prog) << c.img;
    EXPECT_EQ(x.m_lastBlock, c.prog - 1) << c.img;
  }
}

// An image that fills the device: the extra block is image block D - M, which the skip walk
// places like any other (past the device on a socket with M bad blocks: error 40, this
// scheme's file, for a socket without a device too).
TEST(SkipReedSolomonScheme, LayoutWithAFullImage) {
  SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  h.Create(kId);
  const bbmtest::SocketLists none{};
  h.ExpectLayout({none, skipcases::SkipMaps(none, 36), Layout::kTranslates});
  const bbmtest::SocketLists some = {{{1, 2}, {10}, {}, {30, 31, 32, 33}}};
  h.ExpectLayout({some, skipcases::SkipMaps(some, 36), Layout::kError40});
  ASSERT_FALSE(h.Scan({{{}, {}, {1, 3, 5, 7, 9}, {}}}));
  h.SetActiveSockets(0xB);
  u32 phys[4] = {};
  h.ExpectError([&] { h.scheme().BlockNumTranslate(35, phys); }, 40, "");
}

// A shorter image: image block 10 is the extra block, past the image. It translates, but no
// page is handed out for it, so nothing is programmed or verified there, and a read-back reads
// nothing into it; blocks beyond it are still refused.
TEST(SkipReedSolomonScheme, ExtraBlockPastAShortImageGetsNoPage) {
  SchemeHarness h({.dev_blocks = 40, .img_blocks = 10, .max_bad = 5});
  BadBlockMgr& x = h.Create(kId);
  ASSERT_EQ(x.NumBlocksProgGet(), 11u);
  const bbmtest::SocketLists bad = {{{}, {2}, {5, 10}, {}}};
  h.ExpectLayout({bad, skipcases::SkipMaps(bad, 11), Layout::kUnchecked});
  const auto map = h.Translation();
  const auto dev = h.Program();
  imagepages::ExpectImagePages(h, map, dev, [](u32 b, u32) { return b == 10; });
  for (u32 s = 0; s < 4; ++s) EXPECT_TRUE(h.ReadBack(s, dev) == h.image()) << s;

  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::per_socket;
  u8* data[4] = {info.data, info.data, info.data, info.data};
  x.PageDataGet(10, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
  EXPECT_EQ(data[0], nullptr);
  bbmtest::ExpectHostError([&] { x.PageDataGet(12, 0, mode, data, info); }, 40, "",
                           kBadBlockMgrFile);
}

// An image of D - M blocks: the extra block is image block D - M, past the image. On a socket
// with M bad blocks its walk runs past the device; it gets no block there instead of stopping
// the job with error 40, while the block after it, which no image ends before, still raises.
TEST(SkipReedSolomonScheme, ExtraBlockPastTheImageAndTheDeviceHasNoBlock) {
  SchemeHarness h({.dev_blocks = 40, .img_blocks = 35, .max_bad = 5});
  BadBlockMgr& x = h.Create(kId);
  ASSERT_EQ(x.NumBlocksProgGet(), 36u);
  const bbmtest::SocketLists bad = {{{}, {10}, {}, {1, 2, 3, 4, 5}}};
  bbmtest::SocketLists map = skipcases::SkipMaps(bad, 36);
  map[3][35] = 0xFFFFFFFFu;
  h.ExpectLayout({bad, map, Layout::kError40});
  const auto dev = h.Program();
  imagepages::ExpectImagePages(h, h.Translation(), dev, [](u32 b, u32) { return b == 35; });
}

TEST(SkipReedSolomonScheme, MarkPositionFeatureAndNotification) {
  for (const std::optional<u32> v :
       {std::optional<u32>{}, std::optional<u32>{0x0FFFFFFF}, std::optional<u32>{7}}) {
    SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
    if (v) h.host().set_param("BB: mark position", *v);
    h.host().set_param("Fill00 to Initial BB", 1);  // read, changes nothing
    h.Create(kId);
    auto& x = h.as<BBMgr_Skip_With_ReedSolomonECC>();
    EXPECT_EQ(x.m_markPosition, v == 7u ? 7u : 0u);
    EXPECT_EQ(x.m_bSetBBTable, 0);
    ose::console_clear();
    EXPECT_FALSE(h.Scan({}));
    EXPECT_EQ(x.m_bSetBBTable, 1);
    EXPECT_NE(ose::console_text().find("m_bSetBBTable = 1\n"), std::string::npos);
  }
}

TEST(SkipReedSolomonScheme, PageBuffersAndSwapBuff) {
  SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  h.Create(kId);
  auto& x = h.as<BBMgr_Skip_With_ReedSolomonECC>();
  for (const auto& b : x.m_pageBuf) {
    ASSERT_EQ(b.size(), h.geometry().page_bytes());
    EXPECT_EQ(std::count(b.get(), b.get() + b.size(), 0), b.size());
  }
  u8 bytes[5] = {1, 2, 3, 4, 5};
  x.SwapBuff(bytes, 5);
  EXPECT_EQ(std::vector<u8>(bytes, bytes + 5), (std::vector<u8>{2, 1, 4, 3, 5}));

  SchemeHarness refused({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  refused.host().fail_alloc_at_least(refused.geometry().page_bytes());
  refused.ExpectError([&] { refused.Create(kId); }, 553, "Allocation of page buffers Failed.");
}

}  // namespace
