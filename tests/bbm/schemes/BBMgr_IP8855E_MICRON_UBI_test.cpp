// HUMAX IP8855E Ubi Style: the HUMAX UBI layout on 2048 + 64-byte pages of 64-page blocks, with
// the big-endian erase-counter header, an 8-bit BCH code over GF(2^13) (i.MX bit order) in the
// spare area, and a per-socket boot record in page 0 of logical block 0.
#include "bbm/schemes/BBMgr_IP8855E_MICRON_UBI.h"

#include <gtest/gtest.h>

#include "ubi_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using ubicases::kNone;

constexpr u32 kId = 253;
constexpr Geometry kGeo{.dev_blocks = 32,
                        .img_blocks = 32,
                        .pages_per_block = 64,
                        .main_words = 2048,
                        .spare_words = 64};
// Plain data on logical 1-2, UBI data on 3-5 in physical 8-15, plain data on 6-7 in 16-23.
const std::vector<ubicases::Part> kParts = {{0, 2, 0, 8, 0}, {2, 3, 8, 8, 1}, {5, 2, 16, 8, 0}};

// The spare area of a 2048-byte main page: bytes 0-11 0xFF, then per 512-byte sector 13 bytes
// that complete the sector (each byte from bit 0) to a codeword of the 8-bit BCH code over
// GF(2^13).
void ExpectSpare(const std::vector<u8>& page) {
  ASSERT_EQ(page.size(), 2112u);
  for (u32 k = 0; k < 12; ++k) EXPECT_EQ(page[2048 + k], 0xFF) << k;
  for (u32 s = 0; s < 4; ++s) {
    std::vector<u8> bits;
    ubicases::AppendBits(bits, page.data() + 512 * s, 512, false);
    ubicases::AppendBits(bits, page.data() + 2048 + 12 + 13 * s, 13, false);
    EXPECT_TRUE(ubicases::IsBchCodeword(bits, 13, 0x201B, 8)) << "sector " << s;
  }
}

TEST(Ip8855eUbiScheme, BootRecordPerSocketAndBigEndianHeader) {
  SchemeHarness h(kGeo);
  std::vector<u8> img = ubicases::Image(h, kParts);
  const std::array<u8, 4> seq = {0x12, 0x34, 0x56, 0x78};
  std::copy(seq.begin(), seq.end(), img.begin() + ubicases::PageAt(kGeo, 3, 0) + 24);
  ubicases::Blank(img, kGeo, 4, 0);
  for (u32 b = 8; b < 32; ++b)
    for (u32 p = 0; p < 64; ++p) ubicases::Blank(img, kGeo, b, p);
  h.SetImage(img);
  h.Create(kId);
  // Block 0 on, block 1 off although it holds plain data, the UBI data and blank range on.
  EXPECT_TRUE(h.host().BlockSelected(1, 0));
  EXPECT_FALSE(h.host().BlockSelected(1, 1));
  EXPECT_TRUE(h.host().BlockSelected(1, 3));
  const bbmtest::SocketLists bad = {{{}, {3, 9}, {12}, {}}};
  ASSERT_FALSE(h.Scan(bad));
  const bbmtest::SocketLists map = h.Translation();
  const bbmtest::Devices dev = h.Program();
  // Entry 1 at block 8, entry 2 at block 16, each moved by the socket's bad blocks below it.
  const std::array<std::array<u32, 2>, 3> pages = {{{512, 1024}, {576, 1152}, {512, 1088}}};
  for (u32 s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(map[s][0], 0u);
    const std::vector<u8>& boot = dev[s].at({0, 0});
    const std::vector<u8> fixed = {0x53, 0x34, 0x35, 0x33, 0x1F, 0x0B, 0x0E, 0x0E,
                                   0x0F, 0x0E, 0x00, 0x00, 0x33, 0x00, 0x00, 0x00,
                                   0x05, 0x03, 0x03, 0x01, 0x40, 0x40, 0x01, 0x01};
    EXPECT_EQ(std::vector<u8>(boot.begin(), boot.begin() + 24), fixed);
    for (u32 k = 0; k < 2; ++k)
      for (u32 b = 0; b < 4; ++b)
        EXPECT_EQ(boot[24 + 4 * k + b], static_cast<u8>(pages[s][k] >> (8 * b))) << k << b;
    for (u32 i = 32; i < 48; ++i) EXPECT_EQ(boot[i], 0xFF) << i;
    EXPECT_EQ(std::vector<u8>(boot.begin() + 48, boot.begin() + 52),
              (std::vector<u8>{0x00, 0x04, 0x00, 0x00}));
    for (u32 i = 52; i < 2048; ++i) ASSERT_EQ(boot[i], 0xFF) << i;
    ExpectSpare(boot);
    EXPECT_FALSE(dev[s].count({0, 1}));
    // The blank UBI image block and the blank blocks (logical 8-12) get the header page.
    const std::vector<u8>& header = dev[s].at({map[s][4], 0});
    EXPECT_EQ(std::vector<u8>(header.begin(), header.begin() + 64),
              ubicases::BigEndianEcHeader(seq));
    EXPECT_EQ(std::vector<u8>(header.begin() + 60, header.begin() + 64),
              (std::vector<u8>{0xF0, 0xEF, 0x31, 0x82}));
    for (u32 i = 64; i < 2048; ++i) ASSERT_EQ(header[i], 0xFF) << i;
    ExpectSpare(header);
    for (u32 l = 8; l < 13; ++l)
      if (map[s][l] != kNone) {
        EXPECT_EQ(dev[s].at({map[s][l], 0}), header) << l;
      }
  }
  EXPECT_EQ(map[2][12], kNone);  // bad block 12 in the UBI partition's range
  EXPECT_EQ(map[0][1], kNone);   // partition 0's first block is block 0, the boot record's
  // The boot record example: bad blocks 3 and 9, entry 1 at block 8: (8 + 1) * 64 = 576.
  EXPECT_EQ(std::vector<u8>(dev[1].at({0, 0}).begin() + 24, dev[1].at({0, 0}).begin() + 28),
            (std::vector<u8>{0x40, 0x02, 0x00, 0x00}));
}

// Block 0 is the boot record's on every socket. A partition whose physical range starts there
// would put its first data block on it: refused when the host programs that block (a UBI
// partition's data, or plain data after logical block 1); a plain partition from LStart 0 has
// that block (logical 1) left out, and its data start on block 1.
TEST(Ip8855eUbiScheme, APartitionFromBlockZero) {
  struct Case {
    const char* what;
    std::vector<ubicases::Part> parts;
    std::string text;
  };
  const Case cases[] = {
      {"UBI data",
       {{0, 2, 0, 6, 1}, {2, 3, 8, 8, 1}},
       "Image Error: Partition 0 PStart 0 lies on the boot record block."},
      {"plain data after logical block 1",
       {{0, 2, 8, 8, 0}, {2, 3, 0, 6, 0}},
       "Image Error: Partition 1 PStart 0 lies on the boot record block."},
      {"plain data from logical block 1", {{0, 2, 0, 6, 0}, {2, 3, 8, 8, 1}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    if (!c.text.empty()) {
      h.ExpectError([&] { ubicases::Create(h, kId, c.parts); }, 553, c.text);
      continue;
    }
    ubicases::Create(h, kId, c.parts);
    EXPECT_FALSE(h.host().BlockSelected(1, 1));
    ASSERT_FALSE(h.Scan({}));
    const bbmtest::SocketLists map = h.Translation();
    EXPECT_EQ(map[0][0], 0u);
    EXPECT_EQ(map[0][1], kNone);
    EXPECT_EQ(map[0][2], 1u);
    h.Program();  // strict: block 0 is programmed once
  }
}

TEST(Ip8855eUbiScheme, GeometryAndImageHeaderChecks) {
  struct Case {
    const char* what;
    Geometry geo;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"4096 + 128-byte pages",
       {.dev_blocks = 32,
        .img_blocks = 32,
        .pages_per_block = 64,
        .main_words = 4096,
        .spare_words = 128},
       "Page Size is not supported"},
      {"32-page blocks",
       {.dev_blocks = 32,
        .img_blocks = 32,
        .pages_per_block = 32,
        .main_words = 2048,
        .spare_words = 64},
       "Only blocks of 64 pages are supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.geo);
    h.SetImage(ubicases::Image(h, kParts));
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  ubicases::ExpectHeaderChecks(kId, false, kGeo, false);
}

}  // namespace
