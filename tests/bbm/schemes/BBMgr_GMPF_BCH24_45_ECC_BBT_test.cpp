// The BCH24_45 flash-table scheme: the family's maps, selection and answers, its table page
// without a code byte for byte, and the host's own byte exchange on a 16-bit bus.
#include "bbm/schemes/BBMgr_GMPF_BCH24_45_ECC_BBT.h"

#include <gtest/gtest.h>

#include "qmp_bbt_ecc_cases.h"

namespace {

using flashbbt::Bytes;

constexpr u32 kId = 304;

Bytes WantPage(bool mirror, const std::vector<u32>& bad) {
  return flashbbt::Page(2112, 2059, mirror, bad);
}

TEST(GmpfBch2445EccBbt, FamilyLayout) { bbtecc::ExpectFamilyLayout(kId, imxcases::kGeo); }

TEST(GmpfBch2445EccBbt, TablePagesByteForByte) {
  bbtecc::ExpectPages(kId, imxcases::kGeo, WantPage);
  bbtecc::SchemeHarness h(imxcases::kGeo);
  bbtecc::Create(h, kId);
  // Block 0 bad fails the socket in the framework's check; its table page is still the format's.
  h.Scan({{{}, {0, 5}, {}, {}}});
  h.SetActiveSockets(0xF);
  const Bytes main = flashbbt::TablePage(h, 127, 2112, 1);
  EXPECT_EQ(main[0], 0xFC);
  EXPECT_EQ(main[1], 0xF3);
  EXPECT_EQ(flashbbt::Slice(main, 2059, 5), (Bytes{0x42, 0x62, 0x74, 0x30, 0x01}));
  EXPECT_EQ(main, WantPage(false, {0, 5}));
  EXPECT_FALSE(h.host().log_contains("ecc-tbl0Check"));
  // A 16-bit bus: exchanged by the scheme only when the host does not do it itself.
  bbmtest::Geometry g16 = imxcases::kGeo;
  g16.main_words = 1024, g16.spare_words = 32, g16.bus_width = 16;
  for (bool host_swaps : {false, true}) {
    SCOPED_TRACE(host_swaps);
    bbtecc::SchemeHarness w(g16);
    w.host().set_option(8, host_swaps);
    bbtecc::Create(w, kId);
    ASSERT_FALSE(w.Scan({{{5}, {}, {}, {}}}));
    const Bytes want = WantPage(false, {5});
    EXPECT_EQ(flashbbt::TablePage(w, 127, 2112), host_swaps ? want : flashbbt::Swapped(want));
  }
}

TEST(GmpfBch2445EccBbt, RefusedSettings) {
  bbtecc::ExpectRefused(kId, imxcases::kGeo, {.dev_blocks = 128, .img_blocks = 128}, 8192);
}

}  // namespace
