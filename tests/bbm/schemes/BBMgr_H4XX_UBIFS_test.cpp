// H4XX UBIFS Style: the HUMAX UBI layout with the erase-counter header page taken whole from the
// image at byte 2112 * (i + 1), whatever the page size, and written exactly as it stands.
#include "bbm/schemes/BBMgr_H4XX_UBIFS.h"

#include <gtest/gtest.h>

#include "ubi_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using ubicases::kNone;

constexpr u32 kId = 260;

TEST(H4xxUbifsScheme, HeaderPageIsTheImagesBytesAt2112PerPartition) {
  // A 4096 + 128-byte page: partition 0's header is image bytes 2112 to 6335, not page 1; the
  // bus width changes nothing in it.
  const std::vector<ubicases::Part> parts = {{0, 6, 0, 10, 1}, {6, 4, 10, 6, 1}};
  for (const u8 width : {8, 16}) {
    SCOPED_TRACE(width);
    const Geometry g{.dev_blocks = 24,
                     .img_blocks = 24,
                     .main_words = width == 8 ? 4096u : 2048u,
                     .spare_words = width == 8 ? 128u : 64u,
                     .bus_width = width};
    SchemeHarness h(g);
    std::vector<u8> img = ubicases::Image(h, parts);
    ubicases::Blank(img, g, 2, 0);  // a blank UBI image block of partition 0
    for (u32 b = 11; b < 24; ++b)
      for (u32 p = 0; p < g.pages_per_block; ++p) ubicases::Blank(img, g, b, p);
    const std::size_t pb = g.page_bytes();
    const std::vector<std::vector<u8>> header = {
        std::vector<u8>(img.begin() + 2112, img.begin() + 2112 + pb),
        std::vector<u8>(img.begin() + 4224, img.begin() + 4224 + pb)};
    h.SetImage(img);
    h.Create(kId);
    const bbmtest::SocketLists bad = {{{}, {4}, {12}, {}}};
    ASSERT_FALSE(h.Scan(bad));
    const bbmtest::SocketLists map = h.Translation();
    const bbmtest::Devices dev = h.Program();
    for (u32 s = 0; s < 3; ++s) {
      SCOPED_TRACE(s);
      EXPECT_EQ(dev[s].at({map[s][2], 0}), header[0]);
      EXPECT_FALSE(dev[s].count({map[s][2], 1}));
      // Blank blocks 11-14 (partition 0) and 15-16 (partition 1).
      for (u32 l = 11; l < 17; ++l) {
        if (map[s][l] == kNone) continue;
        EXPECT_EQ(dev[s].at({map[s][l], 0}), header[l < 15 ? 0 : 1]) << l;
        EXPECT_FALSE(dev[s].count({map[s][l], 1})) << l;
      }
    }
    EXPECT_EQ(map[1][14], kNone);  // bad block 4 in partition 0's range
    EXPECT_EQ(map[2][16], kNone);  // bad block 12 in partition 1's range
  }
}

TEST(H4xxUbifsScheme, ImageHeaderChecks) { ubicases::ExpectHeaderChecks(kId); }

}  // namespace
