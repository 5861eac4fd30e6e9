// The Xilinx flash-table scheme: the family's maps, selection and answers, and its table page
// byte for byte with each unit's code from a reference of the parity definitions.
#include "bbm/schemes/BBMgr_GMPF_Xilinx_ECC_BBT.h"

#include <gtest/gtest.h>

#include "bbm/ecc/flash_bbt_reference.h"
#include "qmp_bbt_ecc_cases.h"

namespace {

using flashbbt::Bytes;

constexpr u32 kId = 289;

Bytes WantPage(bool mirror, const std::vector<u32>& bad, bool swap = false) {
  Bytes p = flashbbt::Page(2112, 2056, mirror, bad);
  if (swap) p = flashbbt::Swapped(p);
  for (u32 n = 0; n < 4; ++n) {
    const Bytes e = flashbbt_ref::Xil(p.data() + 512 * n);
    std::copy(e.begin(), e.end(), p.begin() + 2100 + 3 * n);
  }
  return p;
}

TEST(GmpfXilinxEccBbt, FamilyLayout) { bbtecc::ExpectFamilyLayout(kId, imxcases::kGeo); }

TEST(GmpfXilinxEccBbt, TablePagesByteForByte) {
  bbtecc::ExpectPages(kId, imxcases::kGeo,
                      [](bool m, const std::vector<u32>& b) { return WantPage(m, b); });
  // A device of 2048 blocks with bad blocks 3 and 2047: the copies differ only in the signature.
  const bbmtest::Geometry& g = flashbbt::k2048Blocks;
  bbtecc::SchemeHarness h(g);
  bbtecc::Create(h, kId, 0, {{0, 2043, 10}, {2044, 2047, 2}});
  ASSERT_FALSE(h.Scan({{{3, 2047}, {}, {}, {}}}));
  const Bytes main = flashbbt::TablePage(h, 2047, 2112),
              mirror = flashbbt::TablePage(h, 2046, 2112);
  EXPECT_EQ(main[0], 0x3F);
  EXPECT_EQ(main[511], 0x3F);
  EXPECT_EQ(main, WantPage(false, {3, 2047}));
  Bytes renamed = mirror;
  std::copy(main.begin() + 2056, main.begin() + 2060, renamed.begin() + 2056);
  EXPECT_EQ(renamed, main);
  // A 16-bit bus: the pairs are exchanged before the codes are computed.
  bbmtest::Geometry g16 = imxcases::kGeo;
  g16.main_words = 1024, g16.spare_words = 32, g16.bus_width = 16;
  bbtecc::SchemeHarness w(g16);
  bbtecc::Create(w, kId);
  ASSERT_FALSE(w.Scan({{{5}, {}, {}, {}}}));
  EXPECT_EQ(flashbbt::TablePage(w, 127, 2112), WantPage(false, {5}, true));
}

TEST(GmpfXilinxEccBbt, RefusedSettings) {
  bbtecc::ExpectRefused(kId, imxcases::kGeo, {.dev_blocks = 128, .img_blocks = 128}, 8192);
}

}  // namespace
