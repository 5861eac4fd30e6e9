// The MPC8313 flash-table scheme: the family's maps, selection and answers on 512 + 16-byte
// pages, and its table page byte for byte with its code from a reference of the parity
// definitions.
#include "bbm/schemes/BBMgr_GMPF_MPC8313_ECC_BBT.h"

#include <gtest/gtest.h>

#include "bbm/ecc/flash_bbt_reference.h"
#include "qmp_bbt_ecc_cases.h"

namespace {

using flashbbt::Bytes;

constexpr u32 kId = 291;
const bbmtest::Geometry kSmall{
    .dev_blocks = 128, .img_blocks = 128, .pages_per_block = 2, .max_bad = 16};

Bytes WantPage(bool mirror, const std::vector<u32>& bad) {
  Bytes p = flashbbt::Page(528, 523, mirror, bad);
  const Bytes e = flashbbt_ref::Mpc(p.data());
  std::copy(e.begin(), e.end(), p.begin() + 518);
  return p;
}

TEST(GmpfMpc8313EccBbt, FamilyLayout) { bbtecc::ExpectFamilyLayout(kId, kSmall); }

TEST(GmpfMpc8313EccBbt, TablePagesByteForByte) {
  bbtecc::ExpectPages(kId, kSmall, WantPage);
  const bbmtest::Geometry g{
      .dev_blocks = 2048, .img_blocks = 2048, .pages_per_block = 1, .max_bad = 16};
  bbtecc::SchemeHarness h(g);
  bbtecc::Create(h, kId, 0, {{0, 2043, 10}, {2044, 2047, 2}});
  ASSERT_FALSE(h.Scan({{{2047}, {}, {}, {}}}));
  const Bytes main = flashbbt::TablePage(h, 2047, 528), mirror = flashbbt::TablePage(h, 2046, 528);
  EXPECT_EQ(main[511], 0x3F);
  EXPECT_EQ(flashbbt::Slice(main, 523, 5), (Bytes{0x42, 0x62, 0x74, 0x30, 0x01}));
  EXPECT_EQ(flashbbt::Slice(mirror, 523, 5), (Bytes{0x31, 0x74, 0x62, 0x42, 0x01}));
  EXPECT_EQ(main, WantPage(false, {2047}));
  // An all-good device: 512 bytes 0xFF and their code FF FF FF.
  bbtecc::SchemeHarness good(g);
  bbtecc::Create(good, kId, 0, {{0, 2043, 10}, {2044, 2047, 2}});
  ASSERT_FALSE(good.Scan({}));
  EXPECT_EQ(flashbbt::Slice(flashbbt::TablePage(good, 2047, 528), 512, 11),
            (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(GmpfMpc8313EccBbt, RefusedSettings) {
  // A large page would put the further units' codes over the signature.
  bbtecc::ExpectRefused(kId, kSmall, imxcases::kGeo, 2048);
}

}  // namespace
