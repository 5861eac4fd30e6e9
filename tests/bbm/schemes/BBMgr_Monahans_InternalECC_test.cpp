// The Monahans relocation scheme for devices with on-chip ECC: the table page leaves the code
// bytes of every 512 bytes erased when "Spare area" is set, and every block expects the
// device's ECC.
#include "bbm/schemes/BBMgr_Monahans_InternalECC.h"

#include <gtest/gtest.h>

#include <vector>

#include "relocation_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using relocation::Bytes;
using relocation::kGeo;
using relocation::TablePage;

constexpr u32 kInternal = 230;

TEST(MonahansInternalEccScheme, TablePageKeepsTheCodeBytesErased) {
  struct Case {
    const char* what;
    Geometry g;
    // Doubles as the switch for the expected page: 1 and 3 both call for erased code groups, 0 for
    // the image's spare bytes.
    u32 spare_area;
  };
  const std::vector<Case> cases = {{"8-bit", kGeo, 1},
                                   {"16-bit", relocation::Wide(), 3},
                                   {"Spare area 0: the image's spare bytes", kGeo, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.g);
    h.host().set_param("MON: Number of Reserved blocks", 16);
    h.host().set_param("Spare area", c.spare_area);
    h.Create(kInternal);
    // With 16 reserved blocks the replacements come from 1008 to 1023, handed out from the top
    // down, so bad block 1020 lies inside the reserve.
    ASSERT_FALSE(h.Scan({{{5}, {}, {1, 1020}, {}}}));
    const auto dev = h.Program();
    for (u32 s : {0u, 2u}) {
      // Socket 2 lists block 1 as moved to 1023, while 1020, a reserved block, has no replacement
      // and is entered with 0xFFFF.
      Bytes want = TablePage(
          c.g, h.ImagePage(0, 63), 16,
          s == 0 ? relocation::Entries{{5, 1023}} : relocation::Entries{{1, 1023}, {1020, 0xFFFF}});
      if (c.spare_area) want = relocation::WithErasedCodeGroups(c.g, want);
      EXPECT_EQ(dev[s].at({0, 63}), want) << s;
    }
    // The table entry alone proves no move: image block 1 must really be written to 1023.
    EXPECT_EQ(dev[2].at({1023, 0}), h.ImagePage(1, 0));
  }
}

TEST(MonahansInternalEccScheme, EveryBlockExpectsOnChipEcc) {
  SchemeHarness h(kGeo);
  h.host().set_param("MON: Number of Reserved blocks", 16);
  auto& x = h.Create(kInternal);
  // Block 0 holds the table page, and 1008 and 1023 bound the reserve; none is exempt, even before
  // a scan.
  for (int b : {0, 1, 7, 1008, 1023}) EXPECT_EQ(x.QueryExpOnChipECCState(b), 15u) << b;
}

TEST(MonahansInternalEccScheme, ErasedGroupsNeedAtMost2048MainBytes) {
  relocation::ExpectCodesRefusedOn4096ByteMain(kInternal, "relocation table on-chip ECC bytes");
}

}  // namespace
