// "Skip with Segger StorageLayer": the skip layout, the ECC-256 codes of image block 0's pages
// in their spare places, the on-chip ECC answer and the page geometry it takes.
#include "bbm/schemes/BBMgr_Segger_StorageLayer.h"

#include <gtest/gtest.h>

#include "bbm/ecc/ecc256.h"
#include "skip_cases.h"

namespace {

constexpr u32 kId = 0x136;

bbmtest::Geometry SeggerGeometry() {
  return {.dev_blocks = 48,
          .img_blocks = 48,
          .pages_per_block = 8,
          .max_bad = 6,
          .main_words = 2048,
          .spare_words = 64};
}

// Image page with its eight codes laid out as the storage layer reads them: per 16 spare bytes
// the odd unit at 8..11 (E0 E1 image E2) and the even unit at 12..15 (E1 image E2 E0).
std::vector<u8> CodedPage(std::vector<u8> page) {
  u8* spare = page.data() + 2048;
  for (u32 pair = 0; pair < 4; ++pair) {
    u8 even[3], odd[3];  // E1 E0 E2|3
    Ecc256Store(even, Ecc256Calc(page.data() + 512 * pair));
    Ecc256Store(odd, Ecc256Calc(page.data() + 512 * pair + 256));
    u8* q = spare + 16 * pair;
    const u8 image11 = q[11], image12 = q[12];
    q[8] = odd[1], q[9] = odd[0], q[10] = image11, q[11] = odd[2];
    q[12] = even[0], q[13] = image12, q[14] = even[2], q[15] = even[1];
  }
  return page;
}

TEST(SeggerStorageLayerScheme, SkipLayoutFailsOnlyActiveSocketsPastTheDevice) {
  bbmtest::SchemeHarness h(SeggerGeometry());
  h.Create(kId);
  const u32 n = h.scheme().NumBlocksProgGet();
  ASSERT_EQ(n, 42u);
  const bbmtest::SocketLists most = {{{}, {3, 4}, {}, {1, 2, 5, 9, 20, 47}}};
  const std::vector<bbmtest::SocketLists> cases = {{}, {{{7}, {}, {1, 40}, {30, 31}}}, most};
  for (const auto& bad : cases)
    h.ExpectLayout({bad, skipcases::SkipMaps(bad, n), bbmtest::Layout::kUnchecked});

  // Socket 3's next block runs past the device: an error while it is active, not otherwise.
  u32 phys[4] = {};
  h.ExpectError([&] { h.scheme().BlockNumTranslate(n, phys); }, 40, "");
  h.SetActiveSockets(0x7);
  h.scheme().BlockNumTranslate(n, phys);
  EXPECT_EQ(phys[0], n);
}

TEST(SeggerStorageLayerScheme, BlockZeroPagesCarryTheirCodes) {
  bbmtest::SchemeHarness h(SeggerGeometry());
  // Page 5 of image block 0: main 0xFF but byte 0 = 0x80, spare 0xFF.
  auto& img = h.image();
  const u32 pb = h.geometry().page_bytes();
  std::fill_n(img.begin() + 5 * pb, pb, u8{0xFF});
  img[5 * pb] = 0x80;
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {2}, {}, {}}}));
  const auto map = h.Translation();
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    for (u32 p = 0; p < 8; ++p) {
      SCOPED_TRACE(testing::Message() << "socket " << s << " page " << p);
      EXPECT_TRUE(dev[s].at({map[s][0], p}) == CodedPage(h.ImagePage(0, p)));
      EXPECT_TRUE(dev[s].at({map[s][1], p}) == h.ImagePage(1, p)) << "block 1 as the image";
    }
  }
  const std::vector<u8>& five = dev[0].at({0, 5});
  EXPECT_EQ(std::vector<u8>(five.begin() + 2048 + 8, five.begin() + 2048 + 16),
            (std::vector<u8>{0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0xFF, 0x57, 0xA5}));
  EXPECT_TRUE(
      std::equal(five.begin() + 2048 + 16, five.end(), h.ImagePage(0, 5).begin() + 2048 + 16));
  // Reading back gives the image's own pages (the codes stay on the device).
  EXPECT_EQ(h.scheme().QueryExpOnChipECCState(0), 0u);
  EXPECT_EQ(h.scheme().QueryExpOnChipECCState(1), 15u);
}

TEST(SeggerStorageLayerScheme, PageGeometryIsChecked) {
  struct Case {
    u32 main_words, spare_words;
    const char* text;
  };
  const std::vector<Case> cases = {
      {4096, 128, "Current only support 2048 bytes devices."},
      {512, 16, "Current only support 2048 bytes devices."},
      {2048, 32, "Spare area of 32 bytes: the ECC-256 layout needs 64 spare bytes"},
  };
  for (const Case& c : cases) {
    bbmtest::Geometry g = SeggerGeometry();
    g.main_words = c.main_words;
    g.spare_words = c.spare_words;
    bbmtest::SchemeHarness h(g);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 1024,
                                    .img_blocks = 1000,
                                    .max_bad = 40,
                                    .main_words = 2048,
                                    .spare_words = 64});
}

}  // namespace
