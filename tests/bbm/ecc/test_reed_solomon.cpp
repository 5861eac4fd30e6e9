// The Reed-Solomon encoder over GF(2^9) and GF(2^10) and the controller's sector code: generators
// against their stated coefficients, codewords against an independent reference evaluated at
// the code's roots.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/ecc/reed_solomon.h"
#include "rs_reference.h"

namespace {

TEST(ReedSolomon, GeneratorsOfTheTwoFields) {
  // GF(2^9), x^9 + x^4 + 1, roots alpha^1 .. alpha^8: g_j = alpha^e_j.
  const ecc::ReedSolomon& rs9 = ecc::NfcRs9();
  const u32 exponents[8] = {36, 427, 227, 130, 112, 121, 209, 400};
  ASSERT_EQ(rs9.Generator().size(), 8u);
  for (u32 j = 0; j < 8; ++j) {
    EXPECT_EQ(rs9.Generator()[j], rs_ref::Pow(2, exponents[j], 9, 0x211)) << j;
    EXPECT_EQ(rs9.Log(rs9.Generator()[j]), exponents[j]) << j;
  }
  // GF(2^10), x^10 + x^3 + 1, the same roots.
  const ecc::ReedSolomon rs10(10, 0x409, 8, 1);
  EXPECT_EQ(rs10.Generator(), (std::vector<u16>{836, 587, 58, 928, 663, 323, 51, 510}));
  EXPECT_EQ(rs10.Multiply(512, 2), 9);
}

TEST(ReedSolomon, CodewordsVanishAtTheRoots) {
  std::mt19937 rng(3);
  struct Field {
    u32 m, poly;
  };
  for (const Field f : {Field{9, 0x211}, Field{10, 0x409}}) {
    const ecc::ReedSolomon rs(f.m, f.poly, 8, 1);
    for (u32 n : {1u, 7u, 462u}) {
      std::vector<u16> data(n);
      for (u16& d : data) d = static_cast<u16>(rng() & ((1u << f.m) - 1));
      u16 parity[8];
      rs.Encode(data.data(), n, parity);
      std::vector<u32> c(data.begin(), data.end());
      for (u32 j = 8; j-- > 0;) c.push_back(parity[j]);
      EXPECT_TRUE(rs_ref::AllRootsZero(c, 8, f.m, f.poly)) << f.m << " " << n;
      c[n / 2] ^= 1;
      EXPECT_FALSE(rs_ref::AllRootsZero(c, 8, f.m, f.poly)) << f.m << " " << n;
    }
  }
}

TEST(NfcRsParity, TablePagesReadBackCleanly) {
  // An erased sector carries an erased parity.
  std::vector<u8> page(528, 0xFF);
  ecc::NfcRsParity(page.data(), 519, page.data() + 519);
  EXPECT_EQ(std::vector<u8>(page.begin() + 519, page.end()), std::vector<u8>(9, 0xFF));
  EXPECT_TRUE(rs_ref::NfcSyndromesZero(page.data()));

  std::mt19937 rng(9);
  for (int round = 0; round < 4; ++round) {
    for (u32 i = 0; i < 519; ++i) page[i] = static_cast<u8>(round == 0 ? 0xF3 : rng());
    ecc::NfcRsParity(page.data(), 519, page.data() + 519);
    EXPECT_TRUE(rs_ref::NfcSyndromesZero(page.data())) << round;
    page[518] ^= 0x80;  // the last data bit of the sector
    EXPECT_FALSE(rs_ref::NfcSyndromesZero(page.data())) << round;
  }
}

}  // namespace
