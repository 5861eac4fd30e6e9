// The MTK8636 skip scheme: its page check of bytes M/2 and M/2 + 1 of pages 0 and 1, the
// masks it hands back per block, the skip layout over what it found, and its device checks.
#include "bbm/schemes/BBMgr_Skip_MTK8636.h"

#include <gtest/gtest.h>

#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Devices;
using bbmtest::Geometry;
using bbmtest::SchemeHarness;

constexpr u32 kId = 290;
const Geometry kGeo{.dev_blocks = 32,
                    .img_blocks = 32,
                    .pages_per_block = 4,
                    .max_bad = 4,
                    .main_words = 2048,
                    .spare_words = 64};

std::vector<u8> PageWith(u32 at, u8 byte) {
  std::vector<u8> p(kGeo.page_bytes(), 0xFF);
  p[at] = byte;
  return p;
}

TEST(SkipMtk8636Scheme, PageCheckOfTheTwoMiddleBytes) {
  SchemeHarness h(kGeo);
  BadBlockMgr& x = h.Create(kId);
  EXPECT_EQ(x.BB_QueryStyle(), BadBlockMgr::BBMARK_PAGECHECK);
  Devices dev;
  dev[2][{7, 1}] = PageWith(1024, 0x00);  // page 1, first byte: socket 2 only
  dev[0][{3, 0}] = PageWith(1025, 0x00);  // page 0, second byte
  dev[1][{4, 0}] = PageWith(1026, 0x00);  // past the two bytes: not looked at
  dev[1][{5, 0}] = PageWith(1024, 0x01);  // written but not 0x00: good
  dev[3][{6, 2}] = PageWith(1024, 0x00);  // page 2 is not read
  x.BB_InitialHandleBBMark();
  const auto reads = h.MarkScan(dev);
  ASSERT_EQ(reads.size(), 64u);
  EXPECT_EQ(reads[15], (bbmtest::MarkRead{7, 1, 1, 0}));
  EXPECT_EQ(h.BadBlockInfo(), (bbmtest::SocketLists{{{3}, {}, {7}, {}}}));
  u8 info[32] = {};
  ASSERT_TRUE(x.BB_GetBadBlockInfo(info));
  EXPECT_EQ(info[7], 0x04);

  // A socket that is not active never gets a mark; a new scan starts from cleared marks.
  h.SetActiveSockets(0xB);
  x.BB_InitialHandleBBMark();
  h.MarkScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), (bbmtest::SocketLists{{{3}, {}, {}, {}}}));
}

TEST(SkipMtk8636Scheme, PowerUpFindsTheMarksAndSkipsThem) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 1);
  h.Create(kId);
  Devices dev;
  dev[0][{2, 0}] = PageWith(1024, 0x00);
  dev[3][{0, 1}] = PageWith(1025, 0x00);
  dev[3][{9, 1}] = PageWith(1024, 0x00);
  // Block 0 bad on socket 3 fails that socket alone in the framework's check.
  EXPECT_FALSE(h.PowerUp(dev));
  ASSERT_EQ(h.host().socket_fails().size(), 1u);
  const auto map = h.Translation(4);
  EXPECT_EQ(map[0], (std::vector<u32>{0, 1, 3, 4}));
  EXPECT_EQ(map[1], (std::vector<u32>{0, 1, 2, 3}));
  EXPECT_EQ(map[3], (std::vector<u32>{1, 2, 3, 4}));
  // The pages are the image's.
  const auto programmed = h.Program();
  EXPECT_EQ(programmed[0].at({3, 1}), h.ImagePage(2, 1));
}

TEST(SkipMtk8636Scheme, OnlyEightBitDevicesOf2048And64) {
  struct Case {
    u8 width;
    u32 main_words, spare_words;
    const char* text;
  };
  for (const Case& c : {Case{16, 1024, 32, "Current only support 8 bit device."},
                        Case{16, 2048, 64, "Current only support 8 bit device."},
                        Case{8, 4096, 128, "Current only support 2048+64 8bit."},
                        Case{8, 2048, 128, "Current only support 2048+64 8bit."},
                        Case{8, 512, 16, "Current only support 2048+64 8bit."}}) {
    SCOPED_TRACE(c.text);
    Geometry g = kGeo;
    g.bus_width = c.width, g.main_words = c.main_words, g.spare_words = c.spare_words;
    SchemeHarness h(g);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
}

}  // namespace
