// The GBBM2 UPCB variant: where it differs from GBBM2 (the LPCB location, the read count, the
// spare values on 16-bit small pages, the large pages over the image and the second UPCB copy).
#include "bbm/schemes/BBMgr_GBBM2_UPCB.h"

#include <gtest/gtest.h>

#include "gbbm_cases.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;
using gbbmcases::Bytes;
using namespace gbbmcases::gbbm2;

constexpr u32 kUpcb = 28;

void Create(SchemeHarness& h, u32 location) {
  gbbmcases::SetAreas(h, kAreas);
  h.host().set_param("LPCB location in image file", location);
  h.Create(kUpcb);
}

TEST(Gbbm2UpcbScheme, LpcbLocationIsLoggedAndReadTogetherWithThePcbBlocks) {
  struct Case {
    u32 value;
    const char* line;
    u32 stored;
  };
  for (const Case& c : {Case{0, "m_LPCB_Location=0, Next block after UPCB#2", 0},
                        Case{1, "m_LPCB_Location=1, Last block of device image", 1},
                        Case{2, "m_LPCB_Location=2, Last block of device image (DLL handle)", 0},
                        Case{7, "Error: m_LPCB_Location = 7 is larger than 2", 0}}) {
    SCOPED_TRACE(c.value);
    SchemeHarness h(kSmall);
    Create(h, c.value);
    EXPECT_EQ(h.host().log(),
              (std::vector<std::string>{"Bad blocking scheme = Samsung GBBM2_UPCB",
                                        "m_usRBAStartNo=52, m_usRBABlkAmount=12",
                                        "m_usUBAStartNo=2", c.line, "m_UnlockedAreaStartBlk=20"}));
    EXPECT_EQ(h.as<BBMgr_GBBM2_UPCB>().m_LPCB_Location, c.stored);
    // The PCB blocks are read and verified with the image: none is selected, the series ends.
    EXPECT_EQ(h.scheme().NumBlocksReadGet(), kU + 3);
    EXPECT_EQ(h.BlockSelectLog(), (std::vector<std::string>{"done"}));
  }
  SchemeHarness h(kSmall);
  gbbmcases::SetAreas(h, kAreas);
  h.ExpectError([&] { h.Create(kUpcb); }, 553, "Missing parameter: LPCB location in image file");
}

TEST(Gbbm2UpcbScheme, SixteenBitSmallPagesCarryTheSpareValues) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 8, .bus_width = 16});
  h.host().set_option(8, true);
  Create(h, 0);
  h.ExpectLayout({kBad, {{Map(kExpect[0]), Map(kExpect[1]), Map(kExpect[2]), Map(kExpect[3])}}});
  const auto dev = h.Program();
  const Pages p = SmallPages(kExpect[3], 1056, 1024, true);
  EXPECT_EQ(dev[3].at({52, 1}), p.upcb);
  EXPECT_EQ(dev[3].at({52, 4}), p.ubmp);
  EXPECT_EQ(dev[3].at({63, 0}), p.lpcb);
  EXPECT_EQ(dev[3].at({63, 7}), p.lbmp);
}

TEST(Gbbm2UpcbScheme, LargePagesLieOverTheImageAndTheSecondUpcbIsACopy) {
  for (bool option : {false, true}) {
    SCOPED_TRACE(option);
    SchemeHarness h(kLarge);
    h.host().set_option(8, option);
    Create(h, 0);
    ASSERT_FALSE(h.Scan(kBad));
    const auto dev = h.Program();
    for (u32 s = 0; s < 4; ++s) {
      SCOPED_TRACE(s);
      const Expect& e = kExpect[s];
      const Pages p = LargePages(e, option);
      Bytes upcb0 = h.ImagePage(kU, 0);
      gbbmcases::PutHalf(upcb0, 0, p.upcb.data(), p.upcb.data() + 2048);
      Bytes copy0 = h.ImagePage(kU + 1, 0);
      gbbmcases::PutHalf(copy0, 0, p.upcb.data(), p.upcb.data() + 2048);
      // The copy names the first UPCB block in both its PCB sectors.
      Bytes number = gbbmcases::Le(e.upcb1, 2);
      if (!option) number = gbbmcases::Swapped(number);
      gbbmcases::Put(copy0, 10, number);
      gbbmcases::Put(copy0, 512 + 10, number);
      Bytes lpcb0 = h.ImagePage(kU + 2, 0);
      gbbmcases::PutHalf(lpcb0, 0, p.lpcb.data(), p.lpcb.data() + 2048);

      EXPECT_EQ(dev[s].at({e.upcb1, 0}), upcb0);
      EXPECT_EQ(dev[s].at({e.upcb1, 1}), MapPage(p.ubmp));
      EXPECT_EQ(dev[s].at({e.upcb2, 0}), copy0);
      EXPECT_EQ(dev[s].at({e.upcb2, 1}), MapPage(p.ubmp));
      EXPECT_EQ(dev[s].at({e.lpcb, 0}), lpcb0);
      EXPECT_EQ(dev[s].at({e.lpcb, 1}), MapPage(p.lbmp));
      EXPECT_EQ(dev[s].at({e.lpcb, 2}), Bytes(2112, 0xFF));
    }
  }
  // Pages 2 and up go out as one page for all sockets.
  SchemeHarness h(kLarge);
  Create(h, 0);
  ASSERT_FALSE(h.Scan({}));
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::per_socket;
  u8* data[4] = {};
  h.scheme().PageDataGet(kU + 1, 3, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
}

TEST(Gbbm2UpcbScheme, TwoThousandWordPagesOnAnEightBitBusAreComposedToo) {
  SchemeHarness h({.dev_blocks = 64,
                   .img_blocks = 64,
                   .pages_per_block = 4,
                   .main_words = 2048,
                   .spare_words = 64});
  Create(h, 0);
  ASSERT_FALSE(h.Scan({}));
  const auto dev = h.Program();
  const Pages p = LargePages({{}, 52, 53, 63, {}, {}}, true);
  Bytes lpcb0 = h.ImagePage(kU + 2, 0);
  gbbmcases::PutHalf(lpcb0, 0, p.lpcb.data(), p.lpcb.data() + 2048);
  EXPECT_EQ(dev[0].at({63, 0}), lpcb0);
  // 2048 words on a 16-bit bus do not fit the composition.
  SchemeHarness h16(
      {.dev_blocks = 64, .img_blocks = 64, .main_words = 2048, .spare_words = 64, .bus_width = 16});
  gbbmcases::SetAreas(h16, kAreas);
  h16.host().set_param("LPCB location in image file", 0);
  h16.ExpectError([&] { h16.Create(kUpcb); }, 553,
                  "A page of 4096 main and 128 spare bytes does not hold the large page "
                  "composition (2048 main and 64 spare bytes)");
}

TEST(Gbbm2UpcbScheme, LpcbFromTheDeviceImagesLastBlock) {
  SchemeHarness h(kLarge);
  Create(h, 1);
  ASSERT_FALSE(h.Scan({}));
  const Pages p = LargePages({{}, 52, 53, 63, {}, {}}, false);
  Bytes want = h.ImagePage(63, 0);
  gbbmcases::PutHalf(want, 0, p.lpcb.data(), p.lpcb.data() + 2048);

  // From the window, and from the host when the window does not hold the page.
  EXPECT_EQ(h.Program()[1].at({63, 0}), want);
  ImagePageInfo info = h.Window();
  info.dataEnd = info.data + 2112 * 4 * 10 - 1;  // the first ten blocks only
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  h.scheme().PageDataGet(kU + 2, 0, mode, data, info);
  EXPECT_EQ(Bytes(data[1], data[1] + 2112), want);

  // Reading the LPCB block back goes to the last block's page.
  u8* read = nullptr;
  info = h.Window();
  h.scheme().PageDataGetRead(kU + 2, 1, read, info);
  EXPECT_EQ(read, info.data + (63 * 4 + 1) * 2112);
  h.scheme().PageDataGetRead(kU + 1, 1, read, info);
  EXPECT_EQ(read, info.data + ((kU + 1) * 4 + 1) * 2112);

  // A page the host does not deliver, or beyond the image, is an error.
  auto& x = h.as<BBMgr_GBBM2_UPCB>();
  h.host().image().resize(2112 * 4 * 63);
  info.dataEnd = info.data + 2112 * 4 * 10 - 1;
  h.ExpectError([&] { x.PageDataGetExtra(63, 0, mode, data, info); }, 40, "");
  h.ExpectError([&] { x.PageDataGetExtra(64, 0, mode, data, info); }, 40, "");
}

}  // namespace
