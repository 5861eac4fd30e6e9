// The i.MX31 skip scheme: the main region skip walk, the top region from the top down, the host
// selection, the block-info area and each socket's patched copy with its sector codes.
#include "bbm/schemes/BBMgr_Skip_MX31.h"

#include <gtest/gtest.h>

#include <numeric>

#include "bbm/ecc/ecc_reference.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Bytes = std::vector<u8>;

constexpr u32 kMx31 = 134;
// 64 blocks of 8 pages of 2048 + 64 bytes, allowance 8: image blocks 0..55 skip, 60..63 the top.
const Geometry kGeo{.dev_blocks = 64,
                    .img_blocks = 64,
                    .pages_per_block = 8,
                    .max_bad = 8,
                    .main_words = 2048,
                    .spare_words = 64};
constexpr u32 kPage = 2112;
constexpr std::size_t kArea = std::size_t{60} * 8 * kPage;  // image block 60, page 0

u32 Entry(u32 i) { return 96 + 48 * i + (96 + 48 * i > 512 ? 16 : 0); }
void PutWord(Bytes& b, std::size_t at, u32 v) {
  for (u32 i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}

// The block-info area: the signature, entry 0 naming image block 5, entry 3 empty (kind 255)
// naming 7, entry 9 (past the first sector's data) naming 62, every other entry empty.
void PutBlockInfo(Bytes& image, std::size_t area = kArea) {
  PutWord(image, area, 0x400DB1B1);
  for (u32 i = 0; i < 16; ++i) PutWord(image, area + Entry(i) + 4, 255);
  PutWord(image, area + Entry(0) + 4, 1);
  PutWord(image, area + Entry(0) + 8, 5);
  PutWord(image, area + Entry(3) + 8, 7);
  PutWord(image, area + Entry(9) + 4, 2);
  PutWord(image, area + Entry(9) + 8, 62);
}

void Create(SchemeHarness& h) {
  PutBlockInfo(h.image());
  h.Create(kMx31);
}

// A socket's map: 56 skip blocks past `bad`, four unmapped, the top four given.
std::vector<u32> Map(const std::vector<u32>& main, const std::vector<u32>& top) {
  std::vector<u32> m = main;
  m.insert(m.end(), 4, 0xFFFFFFFFu);
  m.insert(m.end(), top.begin(), top.end());
  return m;
}
std::vector<u32> Skip(const std::vector<u32>& bad) {
  std::vector<u32> m;
  for (u32 b = 0; m.size() < 56; ++b)
    if (std::find(bad.begin(), bad.end(), b) == bad.end()) m.push_back(b);
  return m;
}

const SocketLists kBad = {{{}, {61, 63}, {3, 10}, {50, 60}}};
const std::vector<u32> kMaps[4] = {
    Map(Skip({}), {60, 61, 62, 63}),
    // Top image blocks 63, 62, 61, 60 land on 62, 60, 59, 58.
    Map(Skip({61, 63}), {58, 59, 60, 62}),
    Map(Skip({3, 10}), {60, 61, 62, 63}),
    Map(Skip({50, 60}), {59, 61, 62, 63}),
};

TEST(SkipMx31Scheme, LayoutAndSelection) {
  SchemeHarness h(kGeo);
  Create(h);
  EXPECT_EQ(h.scheme().NumBlocksProgGet(), 64u);
  EXPECT_EQ(h.scheme().NumBlocksReadGet(), 64u);
  // Blocks 52..59, below the top four, are not programmed.
  std::vector<std::string> select;
  for (u32 b = 0; b < 64; ++b)
    select.push_back("1:" + std::to_string(b) + ":" + (b < 52 || b >= 60 ? "1" : "0"));
  select.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), select);
  h.ExpectLayout({{}, bbmtest::Same(kMaps[0]), Layout::kError40});
  h.ExpectLayout({kBad, {{kMaps[0], kMaps[1], kMaps[2], kMaps[3]}}, Layout::kError40});
}

// Socket s's copy of the block-info area as the format states it.
Bytes Copy(const Bytes& image, const std::vector<u32>& map, u32 count) {
  Bytes c(image.begin() + kArea, image.begin() + kArea + 8 * kPage);
  PutWord(c, 52, map[52]);
  PutWord(c, 68, count);
  PutWord(c, Entry(0) + 8, map[5]);
  PutWord(c, Entry(9) + 8, map[62]);
  for (u32 l = 0; l < 12; ++l) {
    const std::size_t at = std::size_t{528} * l;
    const u32 data = ecc_ref::mx31_code(Bytes(c.begin() + at, c.begin() + at + 512));
    const u32 spare = ecc_ref::mx31_code(Bytes(c.begin() + at + 512, c.begin() + at + 515));
    for (u32 i = 0; i < 3; ++i) c[at + 518 + i] = static_cast<u8>(data >> (8 * i));
    for (u32 i = 0; i < 2; ++i) c[at + 521 + i] = static_cast<u8>(spare >> (8 * i));
  }
  return c;
}

TEST(SkipMx31Scheme, EachSocketGetsItsPatchedBlockInfo) {
  SchemeHarness h(kGeo);
  Create(h);
  ASSERT_FALSE(h.Scan(kBad));
  const auto dev = h.Program();
  const Bytes& image = h.image();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const Bytes copy = Copy(image, kMaps[s], static_cast<u32>(kBad[s].size()));
    // The empty entry keeps the image's value.
    EXPECT_EQ(copy[Entry(3) + 8], 7);
    for (u32 top = 60; top < 64; ++top) {
      for (u32 page = 0; page < 8; ++page)
        EXPECT_EQ(dev[s].at({kMaps[s][top], page}),
                  Bytes(copy.begin() + kPage * page, copy.begin() + kPage * (page + 1)))
            << "top block " << top << " page " << page;
    }
  }
  // The copies differ where the sockets' blocks differ.
  EXPECT_NE(dev[0].at({60, 0}), dev[1].at({58, 0}));
}

TEST(SkipMx31Scheme, PagesFromEightOnComeFromTheImage) {
  const Geometry g{.dev_blocks = 64,
                   .img_blocks = 64,
                   .pages_per_block = 16,
                   .max_bad = 8,
                   .main_words = 2048,
                   .spare_words = 64};
  SchemeHarness h(g);
  Bytes& image = h.image();
  PutBlockInfo(image, std::size_t{60} * 16 * kPage);
  h.Create(kMx31);
  ASSERT_FALSE(h.Scan({}));
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  h.scheme().PageDataGet(61, 7, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  EXPECT_NE(data[0], data[1]);
  h.scheme().PageDataGet(61, 8, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
  EXPECT_EQ(data[0], image.data() + (std::size_t{61} * 16 + 8) * kPage);
  h.scheme().PageDataGet(59, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
}

TEST(SkipMx31Scheme, BlockInfoAndGeometryErrors) {
  {
    // A wrong signature: error 40 without text.
    SchemeHarness h(kGeo);
    PutBlockInfo(h.image());
    h.image()[kArea + 2] = 0x0E;
    h.ExpectError([&] { h.Create(kMx31); }, 40, "");
    h.ExpectError([&] { h.Scan({}); }, 32, "not intialized");
  }
  {
    // An entry naming a block beyond the device.
    SchemeHarness h(kGeo);
    PutBlockInfo(h.image());
    PutWord(h.image(), kArea + Entry(4) + 4, 0);
    PutWord(h.image(), kArea + Entry(4) + 8, 64);
    h.ExpectError([&] { h.Create(kMx31); }, 553,
                  "Block-info entry 4 names block 64 beyond the device's 64 blocks");
  }
  {
    // An image that ends inside the block-info area.
    SchemeHarness h(kGeo);
    PutBlockInfo(h.image());
    h.image().resize(kArea + 1000);
    h.ExpectError([&] { h.Create(kMx31); }, 553,
                  "Block-info area: ImageBufGet delivered 1000 of 16896 bytes");
  }
  struct Case {
    const char* what;
    Geometry g;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"small pages",
       {.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 32, .max_bad = 8},
       "A block of 32 pages of 528 bytes does not hold the block-info area (8 pages of 2112 "
       "bytes)"},
      {"four pages",
       {.dev_blocks = 64, .img_blocks = 64, .max_bad = 8, .main_words = 2048, .spare_words = 64},
       "A block of 4 pages of 2112 bytes does not hold the block-info area (8 pages of 2112 "
       "bytes)"},
      {"allowance",
       {.dev_blocks = 10,
        .img_blocks = 10,
        .pages_per_block = 8,
        .max_bad = 8,
        .main_words = 2048,
        .spare_words = 64},
       "10 blocks leave no room for an allowance of 8 bad blocks and the four top blocks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.g);
    h.ExpectError([&] { h.Create(kMx31); }, 553, c.text);
  }
}

TEST(SkipMx31Scheme, MarkerOffsetSetting) {
  SchemeHarness h(kGeo);
  h.host().set_param("Bad Block Marker Offset", 1);
  EXPECT_EQ(h.Construct(kMx31).GetBadBlockMarkOffset(), 48u);
  // The same page in 16-bit words: not a page of 2048 main words.
  SchemeHarness h16({.dev_blocks = 64,
                     .img_blocks = 64,
                     .pages_per_block = 8,
                     .max_bad = 8,
                     .main_words = 1024,
                     .spare_words = 32,
                     .bus_width = 16});
  h16.host().set_param("Bad Block Marker Offset", 1);
  h16.ExpectError([&] { h16.Construct(kMx31); }, 553, "Invalid setting for \"BB Marker Offset\"");
}

}  // namespace
