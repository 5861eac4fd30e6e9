// The SN-area skip scheme: which pages its areas cover, the rebuilt spare bytes of each
// 1056-byte chunk with the BCH-12 parity (long division and syndromes here), blank pages, and
// the settings and geometry it refuses.
#include "bbm/schemes/BBMgr_Skip_SNS.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bbm/ecc/ecc_reference.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using Bytes = std::vector<u8>;

constexpr u32 kId = 269;
const Geometry kGeo{.dev_blocks = 32,
                    .img_blocks = 8,
                    .pages_per_block = 8,
                    .max_bad = 4,
                    .main_words = 2048,
                    .spare_words = 64};
constexpr u32 kW = 2048;  // main-area words of a page (8-bit bus)

struct Area {
  u32 start, size;
};

void SetAreas(SchemeHarness& h, const std::vector<Area>& areas) {
  for (u32 i = 0; i < 8; ++i) {
    const std::string n = "SNS Partition " + std::to_string(i + 1);
    h.host().set_param(n + " Start", i < areas.size() ? areas[i].start : 0xFFFFFFFFu);
    h.host().set_param(n + " Size", i < areas.size() ? areas[i].size : 0);
  }
}

// The 21 parity bytes of a chunk's 1033 covered bytes: long division over the field of
// x^14 + x^10 + x^6 + x + 1, each byte from bit 0, the parity continuing the stream.
Bytes Parity(const u8* covered) {
  static const ecc_ref::Field f{14, 0x4443};
  static const ecc_ref::Poly g = ecc_ref::bch_generator(f, 12);
  ecc_ref::Bits bits;
  ecc_ref::append_lsb_first(bits, covered, 1033);
  const ecc_ref::Bits p = ecc_ref::high_first(ecc_ref::remainder(bits, g));
  ecc_ref::Bits word = bits;
  word.insert(word.end(), p.begin(), p.end());
  EXPECT_TRUE(ecc_ref::syndromes_zero(f, word, 12));
  return ecc_ref::pack_lsb_first(p);
}

// The image page with each chunk's spare bytes as the scheme rebuilds them.
Bytes Rebuilt(Bytes page) {
  for (u32 c = 0; c < 2; ++c) {
    u8* chunk = &page[1056 * c];
    std::fill(chunk + 1024, chunk + 1056, 0xFF);
    const Bytes p = Parity(chunk);
    std::copy(p.begin(), p.end(), chunk + 1033);
  }
  return page;
}

TEST(SkipSnsScheme, ParityVectors) {
  Bytes chunk(1033, 0xFF);
  EXPECT_EQ(Parity(chunk.data()),
            (Bytes{0xE5, 0x70, 0xD0, 0x61, 0xCE, 0x39, 0x8E, 0x4F, 0x90, 0xF2, 0x65,
                   0x1C, 0x92, 0x78, 0xB1, 0x42, 0xB3, 0x54, 0x9C, 0xB3, 0x4B}));
  std::fill(chunk.begin(), chunk.begin() + 1024, 0x00);
  EXPECT_EQ(Parity(chunk.data()),
            (Bytes{0x14, 0x9E, 0x3E, 0x5C, 0x77, 0x4E, 0x20, 0x95, 0x0B, 0xFC, 0xD4,
                   0x21, 0x62, 0xD5, 0xC6, 0x31, 0xA2, 0x22, 0xD1, 0xF4, 0x58}));
}

TEST(SkipSnsScheme, PagesTheAreasTouchGetFreshSpareBytes) {
  using Page = std::pair<u32, u32>;
  struct Case {
    const char* what;
    std::vector<Area> areas;
    std::set<Page> updated;
  };
  const u32 wp = 8 * kW;
  const Case cases[] = {
      {"one page's size from page 3: pages 3 and 4", {{3 * kW, kW}}, {{0, 3}, {0, 4}}},
      {"two words across a page boundary", {{kW - 1, 2}}, {{0, 0}, {0, 1}}},
      {"across a block boundary", {{7 * kW + 10, kW}}, {{0, 7}, {1, 0}}},
      {"switched off by its start", {{0xFFFFFFFFu, 100}}, {}},
      {"two areas, the second in block 5",
       {{3 * kW, 10}, {0xFFFFFFFFu, 0}, {5 * wp + 2 * kW, 1}},
       {{0, 3}, {5, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    SetAreas(h, c.areas);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({}));
    const auto dev = h.Program();
    for (u32 b = 0; b < 8; ++b) {
      for (u32 p = 0; p < 8; ++p) {
        const Bytes image = h.ImagePage(b, p);
        EXPECT_EQ(dev[1].at({b, p}), c.updated.count({b, p}) ? Rebuilt(image) : image)
            << b << "/" << p;
      }
    }
  }
}

TEST(SkipSnsScheme, BlankPagesStayBlankAndImageSpareBytesAreReplaced) {
  SchemeHarness h(kGeo);
  SetAreas(h, {{0, kW}});  // pages 0 and 1
  Bytes image(8 * 8 * kGeo.page_bytes(), 0xFF);
  Bytes page1(kGeo.page_bytes(), 0x00);  // page 1: zeros, spare bytes written too
  std::copy(page1.begin(), page1.end(), image.begin() + kGeo.page_bytes());
  h.SetImage(image);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {}, {3}, {}}}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[2].at({0, 0}), Bytes(kGeo.page_bytes(), 0xFF));
  const Bytes got = dev[2].at({0, 1});
  EXPECT_EQ(got, Rebuilt(page1));
  for (u32 c = 0; c < 2; ++c) {
    EXPECT_EQ(Bytes(got.begin() + 1056 * c + 1024, got.begin() + 1056 * c + 1033), Bytes(9, 0xFF));
    EXPECT_EQ(got[1056 * c + 1054], 0xFF);
    EXPECT_EQ(got[1056 * c + 1055], 0xFF);
  }
}

TEST(SkipSnsScheme, SettingsAndPagesItRefuses) {
  struct Case {
    Geometry g;
    std::vector<Area> areas;
    bool set;
    const char* text;
  };
  Geometry small = kGeo;
  small.main_words = 512, small.spare_words = 16;
  const Case cases[] = {
      {kGeo,
       {{0, kW + 1}},
       true,
       "SNS Partition 1 Size = 2049 exceeds the 2048 main-area words "
       "of a page"},
      {kGeo, {}, false, "Missing parameter: SNS Partition 1 Start"},
      {small, {{0, 4}}, true, "Page Size is not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(c.g);
    if (c.set) SetAreas(h, c.areas);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  // Without an area the small page is served as the image has it.
  SchemeHarness h(small);
  SetAreas(h, {});
  h.Create(kId);
  ASSERT_FALSE(h.Scan({}));
  EXPECT_EQ(h.Program()[0].at({0, 0}), h.ImagePage(0, 0));
}

}  // namespace
