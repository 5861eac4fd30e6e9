// The GBBM2 scheme: replacement blocks from both ends of the reserved area, the PCB and map pages
// with their spare values, small and large pages, the socket failures and the geometry errors.
#include "bbm/schemes/BBMgr_GBBM2.h"

#include <gtest/gtest.h>

#include <numeric>

#include "gbbm_cases.h"
#include "platform/ose/ose.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using gbbmcases::Bytes;

constexpr u32 kGbbm2 = 33;
using namespace gbbmcases::gbbm2;

void Create(SchemeHarness& h, const gbbmcases::Areas& a = kAreas) {
  gbbmcases::SetAreas(h, a);
  h.Create(kGbbm2);
}

TEST(Gbbm2Scheme, InitializeReadsTheAreasAndSelectsThePcbBlocks) {
  SchemeHarness h(kSmall);
  Create(h, {2, 20, 40, 24});
  auto& x = h.scheme();
  EXPECT_EQ(h.host().log(),
            (std::vector<std::string>{"Bad blocking scheme = Samsung GBBM2",
                                      "m_usRBAStartNo=40, m_usRBABlkAmount=24", "m_usUBAStartNo=2",
                                      "m_UnlockedAreaStartBlk=20"}));
  EXPECT_EQ(x.m_blk_bad_max, 21u);  // three RBA blocks hold the PCBs
  EXPECT_EQ(x.NumBlocksReadGet(), 38u);
  EXPECT_EQ(x.NumBlocksProgGet(), 41u);
  EXPECT_EQ(h.BlockSelectLog(), (std::vector<std::string>{"1:38:1", "0:38:1", "1:39:1", "0:39:1",
                                                          "1:40:1", "0:40:1", "done"}));
  // The image is read without the spare once the base has run; the PCB blocks always with it.
  x.m_prog_spare = 0;
  EXPECT_EQ(x.NumWordsProgPerPageGet(37, 0), 512u);
  EXPECT_EQ(x.NumWordsProgPerPageGet(38, 0), 528u);
  EXPECT_EQ(x.NumWordsReadPerPageGet(38, 0), 512u);
}

TEST(Gbbm2Scheme, LayoutPerSocket) {
  SchemeHarness h(kSmall);
  Create(h);
  // Without bad blocks the image goes to 2..51, the PCBs to the RBA's first two and last block.
  Expect none{{}, 52, 53, 63, {}, {}};
  h.ExpectLayout({{}, bbmtest::Same(Map(none)), Layout::kError40});
  h.ExpectLayout({kBad,
                  {{Map(kExpect[0]), Map(kExpect[1]), Map(kExpect[2]), Map(kExpect[3])}},
                  Layout::kError40});
  // The image reads back from the replacements.
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    std::vector<u8> want = h.image();
    const std::size_t user = std::size_t{kU} * kSmall.pages_per_block * kSmall.page_bytes();
    std::fill(want.begin() + static_cast<std::ptrdiff_t>(user), want.end(), 0xFF);
    EXPECT_TRUE(h.ReadBack(s, dev) == want);
  }
}

TEST(Gbbm2Scheme, SmallPcbAndMapPagesByteForByte) {
  SchemeHarness h(kSmall);
  Create(h);
  ASSERT_FALSE(h.Scan(kBad));
  const auto dev = h.Program();
  const Bytes blank(528, 0xFF);
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const Expect& e = kExpect[s];
    const Pages p = SmallPages(e, 528, 512, true);
    for (u32 page = 0; page < 8; ++page) {
      SCOPED_TRACE(page);
      EXPECT_EQ(dev[s].at({e.upcb1, page}), page < 2 ? p.upcb : page < 4 ? blank : p.ubmp);
      EXPECT_EQ(dev[s].at({e.upcb2, page}), blank);
      EXPECT_EQ(dev[s].at({e.lpcb, page}), page < 2   ? p.lpcb
                                           : page < 4 ? h.ImagePage(kU + 2, page)
                                                      : p.lbmp);
    }
  }
}

TEST(Gbbm2Scheme, SixteenBitSmallPagesKeepTheSpareErasedAndFollowTheLaneOrder) {
  const Geometry g{.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 8, .bus_width = 16};
  for (bool option : {false, true}) {
    SCOPED_TRACE(option);
    SchemeHarness h(g);
    h.host().set_option(8, option);
    Create(h);
    ASSERT_FALSE(h.Scan(kBad));
    const auto dev = h.Program();
    const Pages p = SmallPages(kExpect[2], 1056, 1024, false);
    EXPECT_EQ(dev[2].at({52, 0}), option ? p.upcb : gbbmcases::Swapped(p.upcb));
    EXPECT_EQ(dev[2].at({63, 5}), option ? p.lbmp : gbbmcases::Swapped(p.lbmp));
  }
}

TEST(Gbbm2Scheme, LargePagesAreComposedOfTheControlPagesHalves) {
  for (bool option : {false, true}) {
    SCOPED_TRACE(option);
    SchemeHarness h(kLarge);
    h.host().set_option(8, option);
    Create(h);
    ASSERT_FALSE(h.Scan(kBad));
    const auto dev = h.Program();
    const Bytes blank(2112, 0xFF);
    for (u32 s = 0; s < 4; ++s) {
      SCOPED_TRACE(s);
      const Expect& e = kExpect[s];
      const Pages p = LargePages(e, option);
      // Page 0: the PCB in half 0; in the LPCB block over the image page of block U + 2.
      Bytes upcb0 = blank;
      gbbmcases::PutHalf(upcb0, 0, p.upcb.data(), p.upcb.data() + 2048);
      Bytes lpcb0 = h.ImagePage(kU + 2, 0);
      gbbmcases::PutHalf(lpcb0, 0, p.lpcb.data(), p.lpcb.data() + 2048);
      EXPECT_EQ(dev[s].at({e.upcb1, 0}), upcb0);
      EXPECT_EQ(dev[s].at({e.upcb1, 1}), gbbmcases::gbbm2::MapPage(p.ubmp));
      EXPECT_EQ(dev[s].at({e.lpcb, 0}), lpcb0);
      EXPECT_EQ(dev[s].at({e.lpcb, 1}), gbbmcases::gbbm2::MapPage(p.lbmp));
      for (u32 page = 0; page < 4; ++page) EXPECT_EQ(dev[s].at({e.upcb2, page}), blank);
      EXPECT_EQ(dev[s].at({e.upcb1, 2}), blank);
      EXPECT_EQ(dev[s].at({e.lpcb, 3}), blank);
    }
  }
}

TEST(Gbbm2Scheme, SocketsWithTooManyBadBlocksFail) {
  // RBA of 8 blocks: a reserve of 5.
  SchemeHarness h(kSmall);
  Create(h, {2, 20, 56, 8});
  EXPECT_EQ(h.scheme().m_blk_bad_max, 5u);
  EXPECT_FALSE(h.Scan({{{}, {3, 4, 5, 6, 7}, {3, 4, 5, 6, 7, 8}, {}}}));
  // The base's check fails the socket (once); the reserve is enough for the others.
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains("To many bad blocks on Skt2, need:7 blocks"));
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(1, phys);
  EXPECT_EQ(phys[1], 62u);  // block 3 of socket 1: the block below the LPCB

  // The host's stop answer ends the power-up.
  SchemeHarness h2(kSmall);
  Create(h2, {2, 20, 56, 8});
  h2.host().socket_fail_answer = false;
  EXPECT_TRUE(h2.Scan({{{3, 4, 5, 6, 7, 8}, {}, {}, {}}}));
}

TEST(Gbbm2Scheme, MoreThan127BadBlocksDoNotFitTheMap) {
  // 1024 blocks, RBA of 200 blocks: a reserve of 197.
  SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 8});
  Create(h, {0, 100, 824, 200});
  std::vector<u32> bad(128);
  std::iota(bad.begin(), bad.end(), 200u);
  EXPECT_FALSE(h.Scan({{bad, {}, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains("Map table is too small for 128 blocks on DUT1 \n"));
}

TEST(Gbbm2Scheme, GeometryAndParameterErrors) {
  struct Case {
    const char* what;
    Geometry g;
    gbbmcases::Areas a;
    u32 error;
    const char* text;
  };
  const Geometry img_over{.dev_blocks = 64, .img_blocks = 65, .pages_per_block = 8};
  const Geometry short_img{.dev_blocks = 64, .img_blocks = 10, .pages_per_block = 8};
  const Geometry small8_1024{
      .dev_blocks = 64, .img_blocks = 64, .main_words = 1024, .spare_words = 32};
  const std::vector<Case> cases = {
      {"image", img_over, kAreas, 553, "Image blks exceed device blks"},
      {"UBA", kSmall, {64, 64, 52, 12}, 553, "UBA area exceeds device size."},
      {"RBA size", kSmall, {2, 20, 60, 12}, 553, "RBA area exceeds device size."},
      {"RBA end", kSmall, {2, 20, 50, 12}, 553, "RBA area is not at the end of the device"},
      {"UBA in RBA", kSmall, {55, 56, 52, 12}, 553, "UBA start block is in RBA area."},
      {"unlocked below",
       kSmall,
       {10, 5, 52, 12},
       553,
       "Start of second partition is below UBA start"},
      {"unlocked in RBA",
       kSmall,
       {2, 52, 52, 12},
       553,
       "Start of second partition overlaps with RBA area"},
      // An RBA smaller than the PCB blocks would leave a reserve of about 2^32 blocks.
      {"RBA below 3",
       kSmall,
       {2, 20, 62, 2},
       553,
       "RBA area: Number of blocks = 2 leaves no room for the 3 control blocks"},
      // An image shorter than the UBA start and the RBA would give about 2^32 user blocks.
      {"short image", short_img, kAreas, 553, "Image blks fewer than UBA start plus RBA blks"},
      // 1024 words on an 8-bit bus: the fixed 2048-byte composition does not fit.
      {"composition", small8_1024, kAreas, 553,
       "A page of 1024 main and 32 spare bytes does not hold the large page composition (2048 "
       "main and 64 spare bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.g);
    gbbmcases::SetAreas(h, c.a);
    h.ExpectError([&] { h.Create(kGbbm2); }, c.error, c.text);
  }
  SchemeHarness h(kSmall);
  gbbmcases::SetAreas(h, kAreas);
  h.host().clear_param("OS: Number of blocks");
  h.ExpectError([&] { h.Create(kGbbm2); }, 553, "Missing parameter: OS: Number of blocks");
  // After an Initialize that did not complete, the scan has no control pages to build.
  h.ExpectError([&] { h.Scan({}); }, 32, "not intialized");
}

TEST(Gbbm2Scheme, PageSizesWithoutALayoutAreRefused) {
  // 256 words: no spare values yet; another size: none defined.
  for (auto [words, text] :
       {std::pair<u32, const char*>{256, "Under development."}, {300, "Not defined spare area."}}) {
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .main_words = words});
    Create(h);
    ose::console_clear();
    h.ExpectError([&] { h.Scan({}); }, 552, text);
    EXPECT_EQ(ose::console_text().find("m_page_size = 300\n") != std::string::npos, words == 300);
  }
  // 2048 words carry the large spare values but no page composition.
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .main_words = 2048, .spare_words = 64});
  Create(h);
  ASSERT_FALSE(h.Scan({}));
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  h.ExpectError([&] { h.scheme().PageDataGet(kU, 0, mode, data, info); }, 552,
                "Under development.");
  h.ExpectError([&] { h.scheme().PageDataGet(kU + 3, 0, mode, data, info); }, 40, "");
  h.ExpectError([&] { h.scheme().PageDataGet(kU, 9, mode, data, info); }, 40, "");
}

}  // namespace
