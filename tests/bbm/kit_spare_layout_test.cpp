// Spare-area layouts: what each code covers, where it goes, the page composer and the geometry
// check.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "bbm/kit/spare_layout.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbm::kit::Code;
using bbm::kit::kPerSector;
using bbm::kit::kUpToDst;
using bbm::kit::Main;
using bbm::kit::PageGeometry;
using bbm::kit::Spare;
using bbm::kit::SpareEnd;
using bbm::kit::SpareItem;
using bbm::kit::SpareLayout;

// A code that shows what it was given: the covered length (low byte), its first and last byte,
// and the word size.
void Witness(const u8* data, u32 len, u8* out, u32 wordSize) {
  out[0] = static_cast<u8>(len);
  out[1] = data[0];
  out[2] = data[len - 1];
  out[3] = static_cast<u8>(wordSize);
}
// The 16-bit sum of little-endian halfwords, stored little-endian.
void Sum16(const u8* data, u32 len, u8* out, u32) {
  u32 sum = 0;
  for (u32 i = 0; i + 1 < len; i += 2) sum += data[i] | (data[i + 1] << 8);
  out[0] = static_cast<u8>(sum);
  out[1] = static_cast<u8>(sum >> 8);
}
// Six bytes 1..6.
void Counting(const u8*, u32, u8* out, u32) {
  for (u8 i = 0; i < 6; ++i) out[i] = static_cast<u8>(i + 1);
}

// A page whose main byte i is (i * 7 + 3) & 0xFF and whose spare is 0xFF.
std::vector<u8> Page(const PageGeometry& g) {
  std::vector<u8> p(g.bytes(), 0xFF);
  for (u32 i = 0; i < g.mainBytes; ++i) p[i] = static_cast<u8>(i * 7 + 3);
  return p;
}

TEST(KitSpareLayout, SectorCodesThenAChecksumOverTheSpare) {
  // Large page: a 4-byte code of each 512-byte sector at spare 44 + 4i, then the checksum of
  // every spare halfword but the last, in the last two spare bytes.
  static constexpr SpareItem kItems[] = {
      Code("sector code", Witness, 4, Main(0), 512, Spare(44), kPerSector, 512, 4),
      Code("spare checksum", Sum16, 2, Spare(0), kUpToDst, SpareEnd(2)),
  };
  constexpr SpareLayout kLayout{kItems};
  const PageGeometry g{2048, 64, 1};
  EXPECT_EQ(kLayout.FirstMisfit(g), nullptr);
  std::vector<u8> page = Page(g);
  const std::vector<u8> image = page;
  ASSERT_TRUE(kLayout.Compose(page.data(), g, image.data()));
  EXPECT_TRUE(std::equal(page.begin(), page.begin() + 2048, image.begin()));  // main untouched
  u8* spare = page.data() + 2048;
  for (u32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(spare[44 + 4 * i], 0x00);                              // 512 bytes covered
    EXPECT_EQ(spare[45 + 4 * i], static_cast<u8>(512 * i * 7 + 3));  // its first byte
    EXPECT_EQ(spare[46 + 4 * i], static_cast<u8>((512 * i + 511) * 7 + 3));
    EXPECT_EQ(spare[47 + 4 * i], 1);
  }
  u32 sum = 0;
  for (u32 i = 0; i < 62; i += 2) sum += spare[i] | (spare[i + 1] << 8);
  EXPECT_EQ(spare[62], static_cast<u8>(sum));
  EXPECT_EQ(spare[63], static_cast<u8>(sum >> 8));
  EXPECT_EQ(spare[0], 0xFF);
}

TEST(KitSpareLayout, FixedBytesValuesAndTheSchemesOwnFields) {
  // The small-page control layout: a 24-bit page number, a marker, the code of the main area,
  // two zero bytes; the rest stays 0xFF.
  static constexpr u8 kMarker[] = {0xFE, 0xFF, 0xFF};
  static constexpr u8 kZeros[] = {0x00, 0x00};
  static constexpr SpareItem kItems[] = {
      bbm::kit::Value("page number", Spare(0), 3, 0),
      bbm::kit::Bytes("marker", Spare(3), kMarker, 3),
      Code("main code", Witness, 3, Main(0), 512, Spare(6)),
      bbm::kit::Bytes("zeros", Spare(9), kZeros, 2),
      bbm::kit::Value("header", Spare(12), 4, 1, true),
  };
  constexpr SpareLayout kLayout{kItems};
  const PageGeometry g{512, 16, 1};
  std::vector<u8> page(g.bytes(), 0x00);
  const u32 values[] = {0x123456, 0xA1B2C3D4};
  ASSERT_TRUE(kLayout.Compose(
      page.data(), g, nullptr, [](u8* p) { p[0] = 'U'; }, values));
  const std::vector<u8> spare(page.begin() + 512, page.end());
  EXPECT_EQ(spare, (std::vector<u8>{0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0x00, 'U', 0xFF, 0x00, 0x00,
                                    0xFF, 0xA1, 0xB2, 0xC3, 0xD4}));
  EXPECT_EQ(page[1], 0xFF);  // started as 0xFF without an image
  // A missing value: the item is passed over and the composer says so.
  EXPECT_FALSE(kLayout.Apply(page.data(), g, std::span<const u32>(values, 1)));
}

TEST(KitSpareLayout, PairsExchangedOnASixteenBitBus) {
  static constexpr SpareItem kItems[] = {
      Code("6-byte code", Counting, 6, Main(0), 512, Spare(40), kPerSector, 512, 6, true),
  };
  constexpr SpareLayout kLayout{kItems};
  for (u32 word : {1u, 2u}) {
    const PageGeometry g{1024, 64, word};
    std::vector<u8> page = Page(g);
    ASSERT_TRUE(kLayout.Apply(page.data(), g));
    const std::vector<u8> want =
        word == 2 ? std::vector<u8>{2, 1, 4, 3, 6, 5} : std::vector<u8>{1, 2, 3, 4, 5, 6};
    for (u32 m = 0; m < 2; ++m)
      EXPECT_EQ(std::vector<u8>(page.begin() + 1024 + 40 + 6 * m, page.begin() + 1070 + 6 * m),
                want);
  }
}

TEST(KitSpareLayout, LayoutsThePageCannotHoldAreRefused) {
  static constexpr u8 kOne[] = {0};
  struct Case {
    SpareItem item;
    PageGeometry g;
    bool fits;
  };
  const std::vector<Case> cases = {
      // A code at fixed large-page positions on a small page.
      {Code("sector 3 code", Witness, 4, Main(1536), 512, Spare(56)), {512, 16, 1}, false},
      {Code("sector 3 code", Witness, 4, Main(1536), 512, Spare(56)), {2048, 64, 1}, true},
      {Code("codes", Witness, 4, Main(0), 512, Spare(8), kPerSector, 512, 4), {2048, 16, 1}, false},
      {Code("codes", Witness, 4, Main(0), 512, Spare(0), kPerSector, 512, 4), {2048, 16, 1}, true},
      {Code("codes", Witness, 4, Main(0), 512, Spare(0), kPerSector, 512, 4), {256, 16, 1}, false},
      {Code("up to", Sum16, 2, Main(0), kUpToDst, Spare(2)), {512, 16, 1}, false},   // other area
      {Code("up to", Sum16, 2, Spare(4), kUpToDst, Spare(2)), {512, 16, 1}, false},  // behind it
      {Code("from end", Sum16, 2, Spare(0), 4, SpareEnd(17)), {512, 16, 1}, false},
      {bbm::kit::Value("wide", Spare(0), 5, 0), {512, 16, 1}, false},
      {bbm::kit::Bytes("one", Spare(15), kOne, 1), {512, 16, 1}, true},
      {bbm::kit::Bytes("one", Spare(16), kOne, 1), {512, 16, 1}, false},
      {Code("odd pair", Counting, 6, Main(0), 512, Spare(3), 1, 0, 0, true), {512, 16, 2}, false},
      {Code("odd pair", Counting, 6, Main(0), 512, Spare(3), 1, 0, 0, true), {512, 16, 1}, true},
  };
  for (const auto& c : cases) {
    const SpareItem items[] = {c.item};
    const SpareLayout layout{items};
    SCOPED_TRACE(c.item.what);
    EXPECT_EQ(layout.FirstMisfit(c.g) == nullptr, c.fits);
    // Composing a misfit writes nothing outside the page (guard bytes behind it stay).
    std::vector<u8> buf(c.g.bytes() + 64, 0xEE);
    EXPECT_EQ(layout.Apply(buf.data(), c.g, std::vector<u32>{7}), c.fits);
    for (std::size_t i = c.g.bytes(); i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE) << i;
  }
}

// The XOR of the covered bytes, one byte.
void Xor8(const u8* data, u32 len, u8* out, u32) {
  u8 x = 0;
  for (u32 i = 0; i < len; ++i) x = static_cast<u8>(x ^ data[i]);
  out[0] = x;
}

TEST(KitSpareLayout, CodesOverRunsOfTheWholePageWithTheirOwnBytesZeroed) {
  // One code per 528 bytes of the whole page (four on 2048 + 64, the last run crossing into the
  // spare area), each at spare 8 + 16j; the last run holds every code and sees the three before
  // it as written, its own as 0.
  static constexpr SpareItem kItems[] = {bbm::kit::ZeroingOwnBytes(
      Code("fragment code", Xor8, 1, bbm::kit::Page(0), 528, Spare(8), kPerSector, 528, 16))};
  constexpr SpareLayout kLayout{kItems};
  const PageGeometry g{2048, 64, 1};
  std::vector<u8> want = Page(g);
  for (u32 i = 0; i < 64; ++i) want[2048 + i] = static_cast<u8>(i * 5);
  std::vector<u8> got = want;
  for (u32 j = 0; j < 4; ++j) {
    want[2056 + 16 * j] = 0;
    u8 x = 0;
    for (u32 i = 528 * j; i < 528 * (j + 1); ++i) x = static_cast<u8>(x ^ want[i]);
    want[2056 + 16 * j] = x;
  }
  EXPECT_TRUE(kLayout.Apply(got.data(), g));
  EXPECT_EQ(got, want);
  // A page of less than one run holds none of them.
  EXPECT_NE(kLayout.FirstMisfit(PageGeometry{512, 8, 1}), nullptr);
  EXPECT_EQ(kLayout.FirstMisfit(PageGeometry{512, 16, 1}), nullptr);
}

TEST(KitSpareLayout, CheckedAgainstTheSchemesPageAtInitialize) {
  static constexpr SpareItem kItems[] = {
      Code("sector code", Witness, 4, Main(0), 512, Spare(44), kPerSector, 512, 4),
  };
  constexpr SpareLayout kLayout{kItems};
  bbmtest::SchemeHarness big({.main_words = 2048, .spare_words = 64});
  kLayout.Check(big.Create(1), "..\\KitTest");
  bbmtest::SchemeHarness small;  // 512 + 16
  auto& m = small.Create(1);
  EXPECT_EQ(bbm::kit::PageGeometryOf(m).spareBytes, 16u);
  const auto e = bbmtest::CatchHostError([&] { kLayout.Check(m, "..\\KitTest"); });
  EXPECT_EQ(e.number, 553u);
  EXPECT_EQ(e.text,
            "Spare area layout: sector code does not fit a page of 512 main and 16 spare bytes");
  EXPECT_EQ(e.file, "..\\KitTest");
  bbmtest::SchemeHarness wide({.main_words = 1024, .spare_words = 32, .bus_width = 16});
  EXPECT_EQ(bbm::kit::PageGeometryOf(wide.Create(1)).mainBytes, 2048u);
}

}  // namespace
