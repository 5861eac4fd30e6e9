// The Monahans relocation scheme with Atmel-style codes: replacements, the table page of each
// socket with its two 3-byte codes per 512 bytes on both bus widths, the options and the page
// size the codes need.
#include "bbm/schemes/BBMgr_Monahans_AtmelECC.h"

#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/atmel_reference.h"
#include "relocation_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using relocation::Bytes;
using relocation::kGeo;
using relocation::Moved;
using relocation::TablePage;

constexpr u32 kAtmel = 201;

// The page with the code pair of every 512 main bytes at spare 40 + 6k, pairs exchanged when
// `swapped`.
Bytes WithCodes(const Geometry& g, Bytes page, bool swapped) {
  const u32 main = relocation::MainBytes(g);
  for (u32 k = 0; k < main / 512; ++k) {
    const Bytes c = atmel_ref::Pair(&page[512 * k]);
    for (u32 j = 0; j < 6; ++j) page[main + 40 + 6 * k + (swapped ? j ^ 1 : j)] = c[j];
  }
  return page;
}

TEST(MonahansAtmelScheme, ReplacementsAndTablePages) {
  SchemeHarness h(kGeo);
  h.host().set_param("MON: Number of Reserved blocks", 16);
  h.host().set_param("Spare area", 1);
  h.Create(kAtmel);
  // Block 6 takes 1022 as 1023 is bad; 1023 itself lies in the reserved area and shows 0xFFFF.
  h.ExpectLayout(
      {{{{}, {6, 1023}, {3, 5}, {7}}},
       {{Moved({}), Moved({{6, 1022}}), Moved({{3, 1023}, {5, 1022}}), Moved({{7, 1023}})}},
       Layout::kTranslates});
  const auto dev = h.Program();
  const Bytes image = h.ImagePage(0, 63);
  const std::vector<relocation::Entries> tables = {
      {}, {{6, 1022}, {1023, 0xFFFF}}, {{3, 1023}, {5, 1022}}, {{7, 1023}}};
  for (u32 s = 0; s < 4; ++s)
    EXPECT_EQ(dev[s].at({0, 63}), WithCodes(kGeo, TablePage(kGeo, image, 16, tables[s]), false))
        << s;
  EXPECT_EQ(dev[1].at({1022, 0}), h.ImagePage(6, 0));
  // Without the force option the pages before the table are the image's.
  EXPECT_EQ(dev[0].at({0, 62}), h.ImagePage(0, 62));
}

TEST(MonahansAtmelScheme, CodesOnBothBusWidths) {
  struct Case {
    const char* what;
    Geometry g;
    bool byte_swap_option;
    bool swapped;
  };
  const std::vector<Case> cases = {{"8-bit", kGeo, false, false},
                                   {"16-bit, bus words", relocation::Wide(), false, true},
                                   {"16-bit, byte swap enabled", relocation::Wide(), true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.g);
    h.host().set_param("MON: Number of Reserved blocks", 20);
    h.host().set_param("Spare area", 1);
    if (c.byte_swap_option) h.host().set_param("ECC Byte Swap Enable", 1);
    h.Create(kAtmel);
    ASSERT_FALSE(h.Scan({{{}, {}, {2}, {}}}));
    const auto dev = h.Program();
    EXPECT_EQ(dev[2].at({0, 63}),
              WithCodes(c.g, TablePage(c.g, h.ImagePage(0, 63), 20, {{2, 1023}}), c.swapped));
  }
}

TEST(MonahansAtmelScheme, OptionsOffAndForcedErasedPages) {
  SchemeHarness h(kGeo);
  h.host().set_param("MON: Number of Reserved blocks", 16);
  h.host().set_param("Spare area", 0);
  h.host().set_param("MON: Force filling FF to reserved bad block tables", 1);
  h.Create(kAtmel);
  ASSERT_FALSE(h.Scan({{{4}, {}, {}, {}}}));
  const auto dev = h.Program();
  // The whole spare area is the image's; pages 40 to 62 of block 0 stay erased.
  EXPECT_EQ(dev[0].at({0, 63}), TablePage(kGeo, h.ImagePage(0, 63), 16, {{4, 1023}}));
  for (u32 p = 40; p < 63; ++p) EXPECT_EQ(dev[0].count({0, p}), 0u) << p;
  EXPECT_EQ(dev[0].at({0, 39}), h.ImagePage(0, 39));
}

TEST(MonahansAtmelScheme, CodesNeedAtMost2048MainBytes) {
  relocation::ExpectCodesRefusedOn4096ByteMain(kAtmel, "relocation table ECC");
  // Without the codes the page is accepted.
  Geometry big = kGeo;
  big.main_words = 4096;
  SchemeHarness plain(big);
  plain.host().set_param("MON: Number of Reserved blocks", 16);
  EXPECT_EQ(plain.Create(kAtmel).NumBlocksProgGet(), 8u);
}

}  // namespace
