// UBIFS Multiple Partition Style: the HUMAX UBI layout with each UBI partition's header page
// taken from image page i + 1 of block 0 for its blank blocks, the data passing unchanged, and a
// blank range past the last logical block cut there with block 0 standing for one more.
#include "bbm/schemes/BBMgr_UBIFSMPF.h"

#include <gtest/gtest.h>

#include "ubi_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using ubicases::kNone;
using ubicases::Map;
using ubicases::Seq;

constexpr u32 kId = 282;
constexpr Geometry kGeo{.dev_blocks = 32, .img_blocks = 32, .main_words = 2048, .spare_words = 64};
// Both UBI, covering the device: partition 1's blank range runs one block past the image.
const std::vector<ubicases::Part> kParts = {{0, 10, 0, 16, 1}, {10, 5, 16, 16, 1}};

TEST(UbifsMpfScheme, ARangePastTheImageIsCutAndBlockZeroTakesTheLastBlock) {
  SchemeHarness h(kGeo);
  std::vector<u8> img = ubicases::Image(h, kParts);
  ubicases::Blank(img, kGeo, 3, 0);  // data blocks pass unchanged, also when page 0 is blank
  for (u32 b = 16; b < 32; ++b)
    for (u32 p = 0; p < kGeo.pages_per_block; ++p) ubicases::Blank(img, kGeo, b, p);
  h.SetImage(img);
  h.Create(kId);
  EXPECT_TRUE(h.host().BlockSelected(1, 0));
  // Without bad blocks block 0 stands for the cut blank block on the last device block; a
  // socket with any bad block leaves it out.
  const bbmtest::SocketLists bad = {{{}, {3}, {}, {}}};
  const std::vector<u32> clean =
      Map(32, {{0, {31}}, {1, Seq(0, 10)}, {11, Seq(16, 5)}, {16, Seq(10, 6)}, {22, Seq(21, 10)}});
  const std::vector<u32> s1 = Map(32, {{1, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}},
                                       {11, Seq(16, 5)},
                                       {16, Seq(11, 5)},
                                       {22, Seq(21, 10)}});
  h.ExpectLayout({bad, {clean, s1, clean, clean}});
  const bbmtest::Devices dev = h.Program();
  const auto header = [&](u32 i) { return h.ImagePage(0, i + 1); };
  for (u32 s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const std::vector<u32>& m = s == 0 ? clean : s1;
    EXPECT_EQ(dev[s].at({m[3], 0}), h.ImagePage(3, 0));
    EXPECT_EQ(dev[s].at({m[3], 1}), h.ImagePage(3, 1));
    for (u32 l = 16; l < 32; ++l) {
      if (m[l] == kNone) continue;
      EXPECT_EQ(dev[s].at({m[l], 0}), header(l < 22 ? 0 : 1)) << l;
      EXPECT_FALSE(dev[s].count({m[l], 1})) << l;
    }
  }
  EXPECT_EQ(dev[0].at({31, 0}), header(1));
  EXPECT_FALSE(dev[0].count({31, 1}));
}

TEST(UbifsMpfScheme, ARangeEndingAtTheImageEndIsNotCut) {
  Geometry g = kGeo;
  g.img_blocks = 33;
  SchemeHarness h(g);
  ubicases::Create(h, kId, kParts);
  EXPECT_FALSE(h.host().BlockSelected(1, 0));
  EXPECT_EQ(h.as<BBMgr_UBIFSMPF>().m_blank_in_blk0, 0);
  ASSERT_FALSE(h.Scan({}));
  const bbmtest::SocketLists map = h.Translation();
  EXPECT_EQ(map[0][0], kNone);
  EXPECT_EQ(map[0][32], 31u);
}

TEST(UbifsMpfScheme, ImageHeaderChecks) { ubicases::ExpectHeaderChecks(kId, true); }

}  // namespace
