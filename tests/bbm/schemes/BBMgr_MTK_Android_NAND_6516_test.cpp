// "MTK Android Nand Writer 6516": the skip layout plus the mark block on the last device block.
#include "bbm/schemes/BBMgr_MTK_Android_NAND_6516.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "image_pages.h"
#include "skip_cases.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;
constexpr u32 kId = 238;
const std::string kMark = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";

bbmtest::Geometry Small(u32 img = 40, u32 ppb = 8) {
  return {.dev_blocks = 40,
          .img_blocks = img,
          .pages_per_block = ppb,
          .max_bad = 5,
          .main_words = 64,
          .spare_words = 64};
}

// A text page as the format gives it: MARK from byte 0, a zero at `zero`, 0xFF elsewhere, the
// byte pairs of bytes 0-41 exchanged on a 16-bit bus.
std::vector<u8> TextPage(u32 bytes, u32 zero, bool x16) {
  std::vector<u8> p(bytes, 0xFF);
  std::memcpy(p.data(), kMark.c_str(), kMark.size() + 1);
  p[zero] = 0x00;
  if (x16)
    for (u32 i = 0; i < 42; i += 2) std::swap(p[i], p[i + 1]);
  return p;
}

// Data blocks by the skip rule, the mark block (image block N - M) on block N - 1 of every
// socket, its last block bad or not; a data block that the walk would put on N - 1 (a socket
// with M bad blocks) is refused with error 40 like a walk past the device.
TEST(Mtk6516Scheme, LayoutPerSocket) {
  SchemeHarness h(Small());
  h.AllowBadTarget("the mark block goes to the last block even where that block is bad");
  auto& x = h.Create(kId);
  EXPECT_EQ(x.NumBlocksProgGet(), 36u);
  EXPECT_EQ(h.as<BBMgr_MTK6516>().m_markBlock, 35);
  EXPECT_EQ(h.BlockSelectLog(), (std::vector<std::string>{"1:35:1", "done"}));
  const std::vector<bbmtest::SocketLists> cases = {{}, {{{1, 2}, {39}, {}, {10, 11, 12, 13}}}};
  for (const auto& bad : cases) {
    auto map = skipcases::SkipMaps(bad, 35);
    for (auto& m : map) m.push_back(39);
    h.ExpectLayout({bad, map, Layout::kUnchecked});
  }
  ASSERT_FALSE(h.Scan({{{}, {}, {3, 4, 5, 6, 7}, {}}}));
  h.SetActiveSockets(0xB);
  u32 phys[4] = {};
  h.ExpectError([&] { x.BlockNumTranslate(34, phys); }, 40, "");  // socket 2: block 39
  x.BlockNumTranslate(33, phys);
  EXPECT_EQ(phys[2], 38u);
  EXPECT_TRUE(x.NeedBBMStyleErase());
}

// The mark block's pages with 64 pages: text on 0, 1, 60 and 62, the list on 63, blank pages
// elsewhere; the text and blank pages are the scheme's own, the host's image stays as it was.
TEST(Mtk6516Scheme, MarkBlockPages) {
  SchemeHarness h(Small(40, 64));
  h.Create(kId);
  const std::vector<u8> before = h.image();
  const bbmtest::SocketLists bad = {{{7, 30}, {}, {9}, {}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  auto map = skipcases::SkipMaps(bad, 35);
  imagepages::ExpectImagePages(h, map, dev, {}, {64, 64, 64, 64});
  const u32 pb = h.geometry().page_bytes();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    std::vector<u8> list(pb, 0x00);
    for (std::size_t i = 0; i < bad[s].size(); ++i) store_be32(&list[4 * i], bad[s][i]);
    for (u32 p = 0; p < 64; ++p) {
      const std::vector<u8>& got = dev[s].at({39, p});
      if (p == 0 || p == 1 || p == 60 || p == 62)
        EXPECT_EQ(got, TextPage(pb, 64 + 48, false)) << p;
      else if (p == 63)
        EXPECT_EQ(got, list);
      else
        EXPECT_EQ(got, std::vector<u8>(pb, 0xFF)) << p;
    }
  }
  EXPECT_TRUE(h.image() == before);
}

// 2048 + 64 byte pages: the zero byte at page byte 2096, or 2050 with "BB: mark position" 1
// (0x0FFFFFFF stands for the default); on a 16-bit bus the pairs of the text are exchanged.
TEST(Mtk6516Scheme, MarkPositionAndBusWidth) {
  struct Case {
    std::optional<u32> pos;
    u8 bus;
    u32 zero;
  };
  for (const Case c :
       {Case{{}, 8, 2096}, Case{1, 8, 2050}, Case{0x0FFFFFFF, 8, 2096}, Case{{}, 16, 2096}}) {
    SCOPED_TRACE(c.zero);
    const u32 words = c.bus == 16 ? 1024 : 2048;
    SchemeHarness h({.dev_blocks = 40,
                     .img_blocks = 40,
                     .pages_per_block = 8,
                     .max_bad = 5,
                     .main_words = words,
                     .spare_words = words / 32,
                     .bus_width = c.bus});
    if (c.pos) h.host().set_param("BB: mark position", *c.pos);
    auto& x = h.Create(kId);
    ImagePageInfo info = h.Window();
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::per_socket;
    u8* data[4] = {};
    x.PageDataGet(35, 0, mode, data, info);
    EXPECT_EQ(mode, BadBlockMgr::common);
    const std::vector<u8> got(data[0], data[0] + 2112);
    EXPECT_EQ(got, TextPage(2112, c.zero, c.bus == 16));
    if (c.bus == 16) {
      EXPECT_EQ(std::string(got.begin(), got.begin() + 6), "ERM-RA");
      EXPECT_EQ(got[40], 0xFF);
      EXPECT_EQ(got[41], 0x00);
    }
  }
}

// Before the first scan the list page is the image page; each scan's lists replace the last.
TEST(Mtk6516Scheme, ListPageFollowsEachSetOfDevices) {
  SchemeHarness h(Small());
  auto& x = h.Create(kId);
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::per_socket;
  u8* data[4] = {};
  x.PageDataGet(35, 7, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
  EXPECT_EQ(std::vector<u8>(data[0], data[0] + 128), h.ImagePage(35, 7));

  ASSERT_FALSE(h.Scan(bbmtest::Same({7, 30})));
  ASSERT_FALSE(h.Scan(bbmtest::Same({9})));
  x.PageDataGet(35, 7, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  std::vector<u8> want(128, 0x00);
  want[3] = 0x09;
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(std::vector<u8>(data[s], data[s] + 128), want) << s;
}

// A shorter image puts the mark block past it: its pages raise error 40 as image pages do.
TEST(Mtk6516Scheme, MarkBlockPastAShortImage) {
  SchemeHarness h(Small(10));
  auto& x = h.Create(kId);
  EXPECT_EQ(x.NumBlocksProgGet(), 11u);
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  bbmtest::ExpectHostError([&] { x.PageDataGet(10, 0, mode, data, info); }, 40, "",
                           kBadBlockMgrFile);
}

// More bad blocks than the list page holds (528 numbers in 2112 bytes) fail the socket; the
// page holds the first 528.
TEST(Mtk6516Scheme, ListsLongerThanThePageFailTheSocket) {
  SchemeHarness h({.dev_blocks = 600,
                   .img_blocks = 41,
                   .pages_per_block = 4,
                   .max_bad = 560,
                   .main_words = 2048,
                   .spare_words = 64});
  auto& x = h.Create(kId);
  std::vector<u32> many;
  for (u32 b = 0; b < 530; ++b) many.push_back(60 + b);
  EXPECT_FALSE(h.Scan({{{}, {}, many, {}}}));
  EXPECT_TRUE(
      h.host().log_contains("530 bad blocks on Skt2 exceed the 528 of the bad block list page"));
  ASSERT_EQ(h.host().socket_fails().size(), 1u);
  EXPECT_EQ(h.host().socket_fails()[0].mask, 0x4u);
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  x.PageDataGet(40, 3, mode, data, info);
  ASSERT_EQ(mode, BadBlockMgr::per_socket);
  EXPECT_EQ(load_be32(data[2] + 4 * 527), 587u);
}

TEST(Mtk6516Scheme, ConfigurationsTheLayoutCannotHoldAreRefused) {
  {
    SchemeHarness h(Small());
    h.host().set_param("BB: mark position", 32);  // spare byte 64 of 64
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "BB: mark position = 32 lies outside the spare area of 64 bytes");
  }
  {
    SchemeHarness h({.dev_blocks = 65536, .img_blocks = 4, .max_bad = 20});
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "Devices of 65536 blocks are not supported (at most 65535)");
  }
  {
    SchemeHarness h({.dev_blocks = 40, .main_words = 16, .spare_words = 16});
    h.ExpectError([&] { h.Create(kId); }, 553, "A page of 32 bytes cannot hold the mark text");
  }
  SchemeHarness h(Small());
  h.host().fail_alloc_at_least(128);
  h.ExpectError([&] { h.Create(kId); }, 553, "Allocation of mark block pages Failed.");
}

// SwapBuff over 41 bytes exchanges 21 pairs, the 42nd byte with the 41st.
TEST(Mtk6516Scheme, SwapBuffTakesWholePairs) {
  SchemeHarness h(Small());
  h.Create(kId);
  u8 b[6] = {1, 2, 3, 4, 5, 6};
  h.as<BBMgr_MTK6516>().SwapBuff(b, 5);
  EXPECT_EQ(std::vector<u8>(b, b + 6), (std::vector<u8>{2, 1, 4, 3, 6, 5}));
}

}  // namespace
