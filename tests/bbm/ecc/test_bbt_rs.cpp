// The bad-block table's Reed-Solomon code over GF(2^10): the field, the generator, and parity
// checked by zero syndromes at alpha^1 .. alpha^8 in the independent reference field.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "bbm/ecc/bbt_rs.h"
#include "ecc_reference.h"

namespace {

using bbm::ecc::bbt_rs::BinaryGaloisField;
using bbm::ecc::bbt_rs::ReedSolomonCode;

const ecc_ref::Field kRef{10, 1033};

// The 8 parity symbols unpacked from their 10 bytes, least significant bit first.
std::vector<u32> Symbols(const u8* parity) {
  std::vector<u32> p(8, 0);
  for (u32 bit = 0; bit < 80; ++bit)
    if ((parity[bit / 8] >> (bit % 8)) & 1) p[bit / 10] |= 1u << (bit % 10);
  return p;
}

// The codeword polynomial at x: d[0] the highest coefficient (x^519), then the parity symbols
// P[7] .. P[0] (x^7 .. x^0).
u32 Evaluate(const std::vector<u8>& d, const std::vector<u32>& p, u32 x) {
  u32 acc = 0;
  for (u8 b : d) acc = kRef.mul(acc, x) ^ b;
  for (u32 i = 8; i-- > 0;) acc = kRef.mul(acc, x) ^ p[i];
  return acc;
}

bool SyndromesZero(const std::vector<u8>& d, const u8* parity) {
  const std::vector<u32> p = Symbols(parity);
  for (u32 j = 1; j <= 8; ++j)
    if (Evaluate(d, p, kRef.alpha_pow(j)) != 0) return false;
  return true;
}

std::vector<u8> ParityOf(const std::vector<u8>& d) {
  static const ReedSolomonCode code;
  std::vector<u8> p(10, 0x5C);
  code.Parity(d.data(), p.data());
  return p;
}

TEST(BbtReedSolomon, FieldArithmetic) {
  EXPECT_EQ(BinaryGaloisField::Order(0), 0u);
  EXPECT_EQ(BinaryGaloisField::Order(1), 0u);
  EXPECT_EQ(BinaryGaloisField::Order(1033), 10u);
  EXPECT_EQ(BinaryGaloisField::Order(0x80000000u), 31u);
  const BinaryGaloisField f;
  EXPECT_EQ(f.polynomial(), 1033u);
  EXPECT_EQ(f.generator(), 2u);
  EXPECT_EQ(f.size(), 1024u);
  EXPECT_EQ(f.Multiply(512, 2), 9u);  // x^10 = x^3 + 1
  std::set<u32> powers;
  for (u32 i = 0; i < 1023; ++i) {
    ASSERT_EQ(f.Power(i), kRef.alpha_pow(i)) << i;
    powers.insert(f.Power(i));
    if (i > 0) {
      EXPECT_EQ(f.Log(f.Power(i)), i);
    }
    EXPECT_EQ(f.Element(i), i);
  }
  EXPECT_EQ(powers.size(), 1023u);  // alpha is primitive
  EXPECT_EQ(f.AlphaFromIndex(1023), 1u);
  EXPECT_EQ(f.AlphaFromIndex(1025), 4u);
  EXPECT_EQ(f.AlphaFromIndex(-1), f.Power(1022));
  for (u32 a = 1; a < 1024; a += 97)
    for (u32 b = 1; b < 1024; b += 89) ASSERT_EQ(f.Multiply(a, b), kRef.mul(a, b));
  const BinaryGaloisField copy(f);
  EXPECT_EQ(copy.Multiply(300, 700), f.Multiply(300, 700));
  EXPECT_EQ(bbm::ecc::bbt_rs::FieldPolynomial(16), 69643u);
  EXPECT_EQ(bbm::ecc::bbt_rs::FieldPolynomial(1), 0u);
}

TEST(BbtReedSolomon, GeneratorHasTheRootsAlpha1To8) {
  const ReedSolomonCode code;
  EXPECT_EQ(code.n(), 520u);
  EXPECT_EQ(code.k(), 512u);
  EXPECT_EQ(code.t(), 4u);
  const std::vector<u32> want = {836, 587, 58, 928, 663, 323, 51, 510, 1};
  for (u32 i = 0; i <= 8; ++i) EXPECT_EQ(code.Gen(i), want[i]) << i;
  for (u32 j = 1; j <= 8; ++j) {
    u32 acc = 0;
    for (u32 i = 9; i-- > 0;) acc = kRef.mul(acc, kRef.alpha_pow(j)) ^ code.Gen(i);
    EXPECT_EQ(acc, 0u) << j;
  }
}

TEST(BbtReedSolomon, CodewordsHaveZeroSyndromes) {
  std::vector<std::vector<u8>> blocks = {std::vector<u8>(512, 0xFF), std::vector<u8>(512, 0)};
  std::vector<u8> table(512, 0xFF);
  table[0] = 0xFC;  // blocks 0 and 5 bad
  table[1] = 0xF3;
  blocks.push_back(table);
  for (u32 seed = 1; seed <= 8; ++seed) blocks.push_back(ecc_ref::random_bytes(512, seed));
  for (const auto& d : blocks) {
    const std::vector<u8> p = ParityOf(d);
    EXPECT_TRUE(SyndromesZero(d, p.data()));
    // The same symbols as the reference's dividing shift register.
    EXPECT_EQ(Symbols(p.data()), ecc_ref::rs_parity(kRef, std::vector<u32>(d.begin(), d.end()), 8));
  }
  EXPECT_EQ(ParityOf(std::vector<u8>(512, 0)), std::vector<u8>(10, 0));
  // One changed byte changes the parity; a stale parity no longer checks.
  const std::vector<u8> erased = ParityOf(blocks[0]);
  EXPECT_NE(ParityOf(table), erased);
  EXPECT_FALSE(SyndromesZero(table, erased.data()));
}

}  // namespace
