// HUMAX UBI Style: the partition table of the image's header block, each partition's data in
// the good blocks of its physical range, and for UBI partitions a built erase-counter header
// page (little-endian words, UBI CRC, 4-bit BCH over GF(2^14) in the spare area) in blank image
// blocks and in every remaining good block of the range.
#include "bbm/schemes/BBMgr_HUMAXUBI.h"

#include <gtest/gtest.h>

#include "ubi_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using ubicases::kNone;
using ubicases::Map;
using ubicases::Seq;

constexpr u32 kId = 250;
constexpr Geometry kGeo{.dev_blocks = 32, .img_blocks = 32, .main_words = 2048, .spare_words = 64};
// Partition 0: UBI, data 10 blocks in physical 0-19; partition 1: plain, 5 blocks in 20-29.
const std::vector<ubicases::Part> kParts = {{0, 10, 0, 20, 1}, {10, 5, 20, 10, 0}};

TEST(HumaxUbiScheme, MapsDataAndBlankBlocksPerSocket) {
  // The data in the first LSize good blocks from PStart; the UBI partition's blank blocks
  // (logical 16-25) on its other good blocks, the last k of them without a block when the range
  // holds k bad blocks; the plain partition's data past its bad block; block 0 never.
  const bbmtest::SocketLists bad = {{{}, {3}, {3, 22}, {19, 25}}};
  const std::vector<u32> s1 =
      Map(32, {{1, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}}, {11, Seq(20, 5)}, {16, Seq(11, 9)}});
  const bbmtest::SocketLists maps = {
      Map(32, {{1, Seq(0, 10)}, {11, Seq(20, 5)}, {16, Seq(10, 10)}}),
      s1,
      Map(32, {{1, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}}, {11, {20, 21, 23, 24, 25}}, {16, Seq(11, 9)}}),
      Map(32, {{1, Seq(0, 10)}, {11, {20, 21, 22, 23, 24}}, {16, Seq(10, 9)}}),
  };
  SchemeHarness h(kGeo);
  std::vector<u8> img = ubicases::Image(h, kParts);
  for (u32 b = 16; b < 32; ++b)
    for (u32 p = 0; p < kGeo.pages_per_block; ++p) ubicases::Blank(img, kGeo, b, p);
  h.SetImage(img);
  h.Create(kId);
  // Header block off, UBI data and blank range on, the plain partition as the host had it, the
  // rest off.
  for (u32 b = 0; b < 32; ++b) EXPECT_EQ(h.host().BlockSelected(1, b), b >= 1 && b <= 25) << b;
  h.ExpectLayout({bad, maps});
}

TEST(HumaxUbiScheme, HeaderPageInBlankImageBlocksAndBlankBlocks) {
  for (const u8 width : {8, 16}) {
    SCOPED_TRACE(width);
    Geometry g = kGeo;
    if (width == 16)
      g = {.dev_blocks = 32,
           .img_blocks = 32,
           .main_words = 1024,
           .spare_words = 32,
           .bus_width = 16};
    SchemeHarness h(g);
    std::vector<u8> img = ubicases::Image(h, kParts);
    const std::array<u8, 4> seq = {0x78, 0x56, 0x34, 0x12};
    std::copy(seq.begin(), seq.end(), img.begin() + ubicases::PageAt(g, 1, 0) + 24);
    ubicases::Blank(img, g, 3, 0);  // logical 3: page 0 blank, its later pages hold data
    for (u32 b = 16; b < 32; ++b)
      for (u32 p = 0; p < g.pages_per_block; ++p) ubicases::Blank(img, g, b, p);
    h.SetImage(img);
    h.Create(kId);
    const bbmtest::SocketLists bad = {{{}, {3}, {19}, {}}};
    ASSERT_FALSE(h.Scan(bad));
    const bbmtest::SocketLists map = h.Translation();
    const bbmtest::Devices dev = h.Program();
    std::vector<u8> header;
    for (u32 s = 0; s < 3; ++s) {
      SCOPED_TRACE(s);
      const bbmtest::DeviceImage& d = dev[s];
      header = d.at({map[s][3], 0});
      for (u32 p = 1; p < g.pages_per_block; ++p) EXPECT_FALSE(d.count({map[s][3], p})) << p;
      // An image block whose page 0 holds data is programmed as it stands.
      EXPECT_EQ(d.at({map[s][2], 0}), h.ImagePage(2, 0));
      for (u32 l = 16; l < 26; ++l) {
        if (map[s][l] == kNone) continue;
        EXPECT_EQ(d.at({map[s][l], 0}), header) << l;
        EXPECT_FALSE(d.count({map[s][l], 1})) << l;
      }
      EXPECT_EQ(dev[s].at({map[s][16], 0}), dev[0].at({map[0][16], 0}));
    }
    if (width == 16)
      for (std::size_t i = 0; i < header.size(); i += 2) std::swap(header[i], header[i + 1]);
    ubicases::ExpectHumaxHeaderPage(header, seq, 2048);
    // The Part's check value: the CRC word 0xF0EF3182, least significant byte first.
    EXPECT_EQ(std::vector<u8>(header.begin() + 60, header.begin() + 64),
              (std::vector<u8>{0x82, 0x31, 0xEF, 0xF0}));
  }
}

TEST(HumaxUbiScheme, BlankBlocksTakeNoImageData) {
  // The appended blank blocks (logical 16-25) lie past the partitions' data: whatever their
  // image pages hold, a block gets the header page at page 0 when that image page is blank and
  // nothing else, on every socket. So the last blank block that socket 1 gives up for its bad
  // block 3 holds nothing that the other sockets program either.
  struct Case {
    const char* what;
    bool page0Blank;
  };
  for (const Case& c : {Case{"page 0 holds data", false}, Case{"only page 0 blank", true}}) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    std::vector<u8> img = ubicases::Image(h, kParts);
    if (c.page0Blank)
      for (u32 b = 16; b < 26; ++b) ubicases::Blank(img, kGeo, b, 0);
    h.SetImage(img);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({{{}, {3}, {}, {}}}));
    const bbmtest::SocketLists map = h.Translation();
    EXPECT_EQ(map[1][25], kNone);
    EXPECT_TRUE(h.host().socket_fails().empty());
    const bbmtest::Devices dev = h.Program();
    for (u32 s = 0; s < 2; ++s)
      for (u32 l = 16; l < 26; ++l) {
        if (map[s][l] == kNone) continue;
        SCOPED_TRACE(testing::Message() << "socket " << s << " block " << l);
        EXPECT_EQ(dev[s].count({map[s][l], 0}), c.page0Blank ? 1u : 0u);
        for (u32 p = 1; p < kGeo.pages_per_block; ++p) EXPECT_FALSE(dev[s].count({map[s][l], p}));
      }
  }
}

TEST(HumaxUbiScheme, ShortRangesFailTheirSocket) {
  Geometry g = kGeo;
  g.max_bad = 16;
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    SchemeHarness h(g);
    ubicases::Create(h, kId, kParts);
    if (stop) h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
    // Socket 1: eleven bad blocks in partition 0's 20 blocks, one more than its spare 10.
    EXPECT_EQ(h.Scan({{{}, Seq(5, 11), {}, {}}}), stop);
    EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 0 on SKT 3 \n"));
    ASSERT_EQ(h.host().socket_fails().size(), 1u);
    EXPECT_EQ(h.host().socket_fails()[0],
              (host::SocketFailRecord{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}));
  }
}

TEST(HumaxUbiScheme, ImageHeaderAndGeometryChecks) {
  ubicases::ExpectHeaderChecks(kId);
  SchemeHarness h({.dev_blocks = 32, .img_blocks = 32, .main_words = 2048, .spare_words = 32});
  h.SetImage(ubicases::Image(h, kParts));
  h.ExpectError([&] { h.Create(kId); }, 553, "Page Size is not supported");
  // Entries after an LSize of 0 are not used, whatever the count says.
  SchemeHarness h2(kGeo);
  ubicases::Create(h2, kId, {{0, 4, 0, 8, 0}, {4, 0, 8, 4, 1}, {4, 4, 12, 4, 1}});
  ASSERT_FALSE(h2.Scan({}));
  const std::vector<u32> m = h2.Translation()[0];
  EXPECT_EQ(m, Map(32, {{1, Seq(0, 4)}}));
}

}  // namespace
