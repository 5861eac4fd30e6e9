// The Monahans relocation scheme with a software-code boot area: the table page carries the
// Monahans codes while block 0 lies in that area and the erased on-chip code groups otherwise,
// and on-chip ECC is expected only past the area.
#include "bbm/schemes/BBMgr_Monahans_InternalECC_V2.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "relocation_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using relocation::Bytes;
using relocation::kGeo;
using relocation::TablePage;

constexpr u32 kV2 = 233;

TEST(MonahansInternalEccV2Scheme, SoftwareCodeAreaDecidesTheTableCodes) {
  struct Case {
    const char* what;
    Geometry g;
    std::optional<u32> soft_blocks;
    bool codes;  // the Monahans codes, else the erased groups
    std::vector<int> no_on_chip, on_chip;
  };
  const std::vector<Case> cases = {
      {"undefined: block 0 only", kGeo, std::nullopt, true, {0}, {1, 7, 1023}},
      {"16-bit, three blocks", relocation::Wide(), 3, true, {0, 2}, {3, 1023}},
      {"0: no software-code area", kGeo, 0, false, {}, {0, 1, 1023}},
      {"negative: no software-code area", kGeo, 0xFFFFFFFF, false, {}, {0, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.g);
    h.host().set_param("MON: Number of Reserved blocks", 16);
    h.host().set_param("Spare area", 1);
    if (c.soft_blocks) h.host().set_param("OMAP ECC Block Cnt", *c.soft_blocks);
    auto& x = h.Create(kV2);
    for (int b : c.no_on_chip) EXPECT_EQ(x.QueryExpOnChipECCState(b), 0u) << b;
    for (int b : c.on_chip) EXPECT_EQ(x.QueryExpOnChipECCState(b), 15u) << b;
    ASSERT_FALSE(h.Scan({{{}, {6}, {}, {}}}));
    const auto dev = h.Program();
    const Bytes table = TablePage(c.g, h.ImagePage(0, 63), 16, {{6, 1023}});
    EXPECT_EQ(dev[1].at({0, 63}), c.codes ? relocation::WithMonahansEcc(c.g, table)
                                          : relocation::WithErasedCodeGroups(c.g, table));
  }
}

TEST(MonahansInternalEccV2Scheme, WithoutSpareAreaTheImagesSpareBytes) {
  SchemeHarness h(kGeo);
  h.host().set_param("MON: Number of Reserved blocks", 16);
  h.Create(kV2);
  ASSERT_FALSE(h.Scan({{{}, {}, {}, {}}}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[3].at({0, 63}), TablePage(kGeo, h.ImagePage(0, 63), 16, {}));
}

}  // namespace
