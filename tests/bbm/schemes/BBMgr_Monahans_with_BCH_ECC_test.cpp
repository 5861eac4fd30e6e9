// The Monahans relocation scheme with the boot-ROM BCH parity in the table page: checked by the
// codeword's syndromes on both bus widths, and the page size the parity needs.
#include "bbm/schemes/BBMgr_Monahans_with_BCH_ECC.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "relocation_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using relocation::Bytes;
using relocation::kGeo;
using relocation::TablePage;

constexpr u32 kBch = 248;

TEST(MonahansBchScheme, TablePagesCarryTheirParity) {
  for (const Geometry& g : {kGeo, relocation::Wide()}) {
    SCOPED_TRACE(g.bus_width);
    SchemeHarness h(g);
    h.host().set_param("MON: Number of Reserved blocks", 16);
    h.host().set_param("Spare area", 1);
    auto& x = h.Create(kBch);
    EXPECT_EQ(x.QueryExpOnChipECCState(3), 0u);
    ASSERT_FALSE(h.Scan({{{}, {3}, {3, 4}, {}}}));
    const auto dev = h.Program();
    const std::vector<relocation::Entries> tables = {{}, {{3, 1023}}, {{3, 1023}, {4, 1022}}, {}};
    for (u32 s = 0; s < 4; ++s) {
      SCOPED_TRACE(s);
      const Bytes page = dev[s].at({0, 63});
      const Bytes parity = relocation::StoredBootRomParity(g, page);
      // Everything but spare bytes 32-61 is the table page as the format states it.
      Bytes want = TablePage(g, h.ImagePage(0, 63), 16, tables[s]);
      const u32 main = relocation::MainBytes(g);
      std::copy(page.begin() + main + 32, page.begin() + main + 62, want.begin() + main + 32);
      EXPECT_EQ(page, want);
      // The parity covers the page as the boot code reads it: bus words, pairs exchanged.
      Bytes covered(page.begin(), page.begin() + 2080);
      if (g.bus_width == 16)
        for (u32 i = 0; i < covered.size(); i += 2) std::swap(covered[i], covered[i + 1]);
      EXPECT_TRUE(relocation::IsBootRomParity(covered.data(), parity));
    }
    EXPECT_NE(dev[1].at({0, 63}), dev[2].at({0, 63}));
    EXPECT_EQ(h.host().outstanding_allocations(), 8u);  // the temporary copies went back
  }
}

TEST(MonahansBchScheme, WithoutSpareAreaTheImagesSpareBytes) {
  SchemeHarness h(kGeo);
  h.host().set_param("MON: Number of Reserved blocks", 16);
  h.Create(kBch);
  ASSERT_FALSE(h.Scan({{{2}, {}, {}, {}}}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({0, 63}), TablePage(kGeo, h.ImagePage(0, 63), 16, {{2, 1023}}));
}

TEST(MonahansBchScheme, ParityNeeds2048MainBytes) {
  relocation::ExpectCodesRefusedOn4096ByteMain(kBch, "relocation table BCH parity");
}

}  // namespace
