// "Skip End Free Pages": the skip layout, and the free pages at the end of the last block with
// data left unprogrammed (main area all 0xFF; the spare area is not looked at).
#include "bbm/schemes/BBMgr_SkipEndFreePages.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/ose/ose.h"
#include "skip_cases.h"

namespace {

constexpr u32 kId = 0x155;
constexpr u32 kPages = 64;

bbmtest::Geometry FreeGeometry(u8 bus_width = 8) {
  return {.dev_blocks = 16,
          .img_blocks = 16,
          .pages_per_block = kPages,
          .max_bad = 4,
          .main_words = 32,
          .spare_words = 4,
          .bus_width = bus_width};
}

// Pages `from` .. 63 of image block `blk` get a free main area and a spare area of zeros.
void FreeTail(bbmtest::SchemeHarness& h, u32 blk, u32 from) {
  const u32 pb = h.geometry().page_bytes();
  const u32 main = h.geometry().main_words * h.geometry().word_bytes();
  for (u32 p = from; p < kPages; ++p) {
    auto at = h.image().begin() + (std::size_t{blk} * kPages + p) * pb;
    std::fill_n(at, main, u8{0xFF});
    std::fill_n(at + main, pb - main, u8{0x00});
  }
}

// The host leaves blocks `from` and up without data.
void DeselectFrom(bbmtest::SchemeHarness& h, u32 from) {
  for (u32 b = from; b < h.geometry().dev_blocks; ++b) h.host().BlockSelect(1, b, 0);
  h.host().BlockSelectDone();
}

// Pages of image block `blk` that the job leaves out on every socket.
std::set<u32> Withheld(bbmtest::SchemeHarness& h, u32 blk) {
  const auto map = h.Translation();
  const auto dev = h.Program();
  std::set<u32> out;
  for (u32 p = 0; p < kPages; ++p) {
    const bool there = dev[0].count({map[0][blk], p}) != 0;
    for (u32 s = 1; s < 4; ++s) EXPECT_EQ(dev[s].count({map[s][blk], p}) != 0, there) << s;
    if (!there) out.insert(p);
  }
  for (u32 b = 0; b < blk; ++b)
    for (u32 p = 0; p < kPages; ++p) EXPECT_TRUE(dev[0].count({map[0][b], p})) << b << " " << p;
  return out;
}

std::set<u32> Range(u32 from, u32 to) {
  std::set<u32> s;
  for (u32 p = from; p < to; ++p) s.insert(p);
  return s;
}

TEST(SkipEndFreePagesScheme, SkipLayout) {
  bbmtest::SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  h.Create(kId);
  skipcases::ExpectSkipLayout(h);
}

TEST(SkipEndFreePagesScheme, FreeTailOfTheLastBlockWithData) {
  struct Case {
    const char* what;
    u32 free_from;  // pages from here on are free in image block 9
    std::set<u32> withheld;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"pages 10..63 free", 10, Range(10, kPages), "m_lastprogblk = 9, m_lastprogpage = 9\n"},
      {"last page holds data", kPages, {}, "m_lastprogblk = 9, m_lastprogpage = FFFFFFFF\n"},
      {"every page free", 0, {}, "m_lastprogblk = 9, m_lastprogpage = FFFFFFFF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ose::console_clear();
    bbmtest::SchemeHarness h(FreeGeometry());
    FreeTail(h, 9, c.free_from);
    DeselectFrom(h, 10);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({{{}, {3}, {10}, {1, 2}}}));
    EXPECT_EQ(Withheld(h, 9), c.withheld);
    EXPECT_NE(ose::console_text().find(c.line), std::string::npos) << ose::console_text();
  }
}

TEST(SkipEndFreePagesScheme, FirstRequestForANotSelectedBlockFixesIt) {
  bbmtest::SchemeHarness h(FreeGeometry());
  FreeTail(h, 4, 20);
  FreeTail(h, 6, 30);
  h.host().BlockSelect(1, 4, 0);  // a hole in the data: block 4 itself is not selected
  h.host().BlockSelectDone();
  h.Create(kId);
  ASSERT_FALSE(h.Scan({}));
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  ImagePageInfo w = h.Window();
  h.scheme().PageDataGet(4, 0, mode, data, w);
  auto& x = h.as<BBMgr_SkipEndFreePages>();
  EXPECT_EQ(x.m_lastprogblk, 4u);
  EXPECT_EQ(x.m_lastprogpage, 19u);
  // Later blocks lose the same pages; earlier ones keep all of theirs.
  h.scheme().PageDataGet(6, 25, mode, data, w);
  EXPECT_EQ(data[0], nullptr);
  h.scheme().PageDataGet(6, 19, mode, data, w);
  EXPECT_NE(data[0], nullptr);
  h.scheme().PageDataGet(3, 40, mode, data, w);
  EXPECT_NE(data[0], nullptr);
}

TEST(SkipEndFreePagesScheme, FreeTestCoversEveryMainByteOfAWideBus) {
  bbmtest::SchemeHarness h(FreeGeometry(16));
  FreeTail(h, 9, 10);
  // Page 40's main area has one programmed byte in its second half (beyond the word count).
  const u32 pb = h.geometry().page_bytes();
  h.image()[(std::size_t{9} * kPages + 40) * pb + 50] = 0x00;
  DeselectFrom(h, 10);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({}));
  EXPECT_EQ(Withheld(h, 9), Range(41, kPages));
}

}  // namespace
