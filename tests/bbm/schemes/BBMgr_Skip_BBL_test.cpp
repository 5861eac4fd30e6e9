// "Skip with BB list": the skip layout, each socket's list page (page 1 of block 0) and count
// byte (byte 41 of page 0), the read side, and the list-size check.
#include "bbm/schemes/BBMgr_Skip_BBL.h"

#include <gtest/gtest.h>

#include "skip_cases.h"

namespace {

constexpr u32 kId = 0x65;

TEST(SkipBblScheme, SkipLayoutOnEverySocket) {
  bbmtest::SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  h.Create(kId);
  skipcases::ExpectSkipLayout(h);
  // Logical block 10 with bad blocks 3 and 11 on socket 0.
  ASSERT_FALSE(h.Scan({{{3, 11}, {}, {}, {}}}));
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(10, phys);
  EXPECT_EQ(phys[0], 12u);
  EXPECT_EQ(phys[1], 10u);
}

TEST(SkipBblScheme, ListAndCountPagesPerSocket) {
  bbmtest::SchemeHarness h(
      {.dev_blocks = 512, .img_blocks = 512, .pages_per_block = 4, .max_bad = 20});
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {7}, {5, 300}, {}}}));
  const auto map = h.Translation();
  const auto dev = h.Program();
  const u32 pb = h.geometry().page_bytes();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    std::vector<u8> list(pb, 0xFF), count = h.ImagePage(0, 0);
    if (s == 1) list[0] = 0x00, list[1] = 0x07;
    if (s == 2) list[0] = 0x00, list[1] = 0x05, list[2] = 0x01, list[3] = 0x2C;
    count[41] = s == 1 ? 1 : s == 2 ? 2 : 0;
    EXPECT_TRUE(dev[s].at({map[s][0], 0}) == count);
    EXPECT_TRUE(dev[s].at({map[s][0], 1}) == list);
    EXPECT_TRUE(dev[s].at({map[s][0], 2}) == h.ImagePage(0, 2));
    EXPECT_TRUE(dev[s].at({map[s][1], 0}) == h.ImagePage(1, 0));
    // The read side points at the image's own pages (the device's list is read into them).
    u8* read = nullptr;
    ImagePageInfo w = h.Window();
    h.scheme().PageDataGetRead(0, 1, read, w);
    EXPECT_EQ(read, w.data + pb);
  }
}

TEST(SkipBblScheme, CountByteIsTheListLengthModulo256) {
  bbmtest::SchemeHarness h({.dev_blocks = 1024,
                            .img_blocks = 1024,
                            .pages_per_block = 2,
                            .max_bad = 300,
                            .main_words = 1024,
                            .spare_words = 32});
  h.Create(kId);
  std::vector<u32> many;
  for (u32 b = 1; b <= 300; ++b) many.push_back(3 * b);
  ASSERT_FALSE(h.Scan({{many, {}, {}, {}}}));
  ImagePageInfo w = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  h.scheme().PageDataGet(0, 0, mode, data, w);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  EXPECT_EQ(data[0][41], 44);
  EXPECT_EQ(data[1][41], 0);
  h.scheme().PageDataGet(0, 1, mode, data, w);
  EXPECT_EQ(load_be16(data[0] + 2 * 299), 900);  // the last entry
  EXPECT_EQ(data[0][600], 0xFF);
  h.scheme().PageDataGet(0, 2, mode, data, w);
  EXPECT_EQ(mode, BadBlockMgr::common);
}

TEST(SkipBblScheme, ListMustFitTheMainArea) {
  for (const u32 max_bad : {32u, 33u, 40u}) {
    bbmtest::SchemeHarness h(
        {.dev_blocks = 128, .max_bad = max_bad, .main_words = 64, .spare_words = 2});
    if (max_bad == 32) {
      h.Create(kId);
      continue;
    }
    h.ExpectError([&] { h.Create(kId); }, 553, "Too many Bad Block Number locations needed!!");
  }
}

// The count byte holds 8 bits and the list 16-bit numbers: a socket whose count or block does
// not fit fails (once, also when the scan's own checks failed it already); the others keep
// their pages.
TEST(SkipBblScheme, CountsAndBlocksPastTheirFieldsFailTheSocket) {
  bbmtest::SchemeHarness h({.dev_blocks = 131072,
                            .img_blocks = 4,
                            .pages_per_block = 2,
                            .max_bad = 300,
                            .main_words = 1024,
                            .spare_words = 32});
  h.Create(kId);
  const auto run = [](u32 from, u32 n) {
    std::vector<u32> v;
    for (u32 b = from; b < from + n; ++b) v.push_back(b);
    return v;
  };
  std::vector<u32> full = run(700, 254);
  full.push_back(65534);
  // Socket 0: over the allowance (failed by the scan's check); 1: 256 blocks; 2: block 70000;
  // 3: 255 blocks up to 65534, which fit.
  const bbmtest::SocketLists bad = {{run(700, 301), run(700, 256), {5, 70000}, full}};
  ASSERT_FALSE(h.Scan(bad));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains(
      "256 bad blocks of DUT3 do not fit the 8-bit count of the bad block table"));
  EXPECT_TRUE(h.host().log_contains(
      "Block 70000 of DUT2 does not fit the 16-bit block numbers of the bad block table"));
  const auto dev = h.Program();
  EXPECT_EQ(dev[3].at({0, 0})[41], 255);
  const std::vector<u8>& list = dev[3].at({0, 1});
  EXPECT_EQ(std::vector<u8>(list.begin() + 506, list.begin() + 512),
            (std::vector<u8>{0x03, 0xB9, 0xFF, 0xFE, 0xFF, 0xFF}));
}

}  // namespace
