// "Skip with Specail Bad Block Mark": the plain skip layout, and the mark list it builds from
// "Bad Block Marker Offset" and "Bad Block Mark Masks".
#include "bbm/schemes/BBMgr_Skip_BBMark.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "skip_cases.h"

namespace {

using bbmtest::SchemeHarness;

constexpr u32 kId = 60;
constexpr const char* kOffset = "Bad Block Marker Offset";
constexpr const char* kMasks = "Bad Block Mark Masks";

TEST(SkipBBMarkScheme, LayoutPerSocket) {
  SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  h.host().set_param(kOffset, 0);
  h.Create(kId);
  skipcases::ExpectSkipLayout(h);
}

TEST(SkipBBMarkScheme, BlockCounts) {
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 1024, .max_bad = 20});
}

// The 32 codes: the entries named, 15 at entry 31, 0 elsewhere.
std::vector<u16> Codes(const std::map<u32, u16>& set) {
  std::vector<u16> v(32, 0);
  for (auto [i, c] : set) v[i] = c;
  v[31] = 15;
  return v;
}

TEST(SkipBBMarkScheme, MarkListByBusOffsetAndMasks) {
  struct Case {
    u8 bus;
    u32 offset;
    std::optional<u32> masks;
    std::vector<u16> codes;
  };
  const std::vector<Case> cases = {
      {8, 2, {}, Codes({{0, 3}, {2, 3}, {5, 3}})},
      {8, 3, 2, Codes({{0, 3}, {3, 3}, {5, 3}})},  // the masks are a 16-bit matter
      {8, 31, {}, Codes({{0, 3}, {5, 3}})},        // the end code stays
      {16, 7, {}, Codes({{0, 1}, {5, 1}, {7, 1}})},
      {16, 7, 0, Codes({{0, 1}, {5, 1}, {7, 1}})},
      {16, 12, 1, Codes({{0, 3}, {5, 3}, {12, 3}})},
      {16, 12, 2, Codes({{0, 5}, {5, 5}, {12, 5}})},
      {16, 12, 3, Codes({})},               // no word is tested
      {16, 3, 1, Codes({{0, 3}, {5, 3}})},  // entries 1 to 4 are cleared last
      {16, 31, 2, Codes({{0, 5}, {5, 5}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bus " << int{c.bus} << " offset " << c.offset);
    SchemeHarness h({.main_words = c.bus == 8 ? 2048u : 1024u,
                     .spare_words = c.bus == 8 ? 64u : 32u,
                     .bus_width = c.bus});
    h.host().set_param(kOffset, c.offset);
    if (c.masks) h.host().set_param(kMasks, *c.masks);
    auto& x = h.Create(kId);
    EXPECT_TRUE(x.HasSpecialBBmark());
    const u16* got = x.GetSpecialBBmark();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::vector<u16>(got, got + 32), c.codes);
  }
}

TEST(SkipBBMarkScheme, MarkPagesAreReadByTheList) {
  SchemeHarness h({.main_words = 2048, .spare_words = 64});
  h.host().set_param(kOffset, 2);
  h.Create(kId);
  const auto codes = h.SpecialMarks();
  ASSERT_TRUE(codes);
  std::vector<u8> page(h.geometry().page_bytes(), 0xFF);
  EXPECT_FALSE(h.SpecialMarkFindsBad(*codes, page));
  for (u32 w : {0u, 2u, 5u}) page[2048 + w] = 0x00;
  EXPECT_TRUE(h.SpecialMarkFindsBad(*codes, page));
}

TEST(SkipBBMarkScheme, OffsetIsMandatoryAndMustLieInTheList) {
  SchemeHarness h;
  h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: Bad Block Marker Offset");
  // The offset indexes the 32 codes: one beyond them is refused instead of written past them.
  h.host().set_param(kOffset, 32);
  h.ExpectError([&] { h.Create(kId); }, 553,
                "\"Bad Block Marker Offset\" 32 is beyond the special bad block mark list (32 "
                "words)");
}

}  // namespace
