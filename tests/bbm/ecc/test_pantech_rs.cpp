// The Pantech unit parity against its vectors and, for random units, against zero syndromes of
// the codeword at alpha^0 .. alpha^5 in a field built here by shift and reduce.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "bbm/ecc/pantech_rs.h"

namespace {

using Bytes = std::vector<u8>;

u32 Mul(u32 a, u32 b) {
  u32 r = 0;
  for (; b; b >>= 1) {
    if (b & 1) r ^= a;
    a <<= 1;
    if (a & 0x400) a ^= 0x409;
  }
  return r;
}

Bytes Parity(const Bytes& unit) {
  Bytes p(8);
  ecc::PantechUnitParity(unit.data(), p.data());
  return p;
}

TEST(PantechRs, Vectors) {
  EXPECT_EQ(Parity(Bytes(520, 0xFF)), (Bytes{0x0A, 0xDD, 0xC5, 0xF4, 0x61, 0x41, 0xF2, 0xCB}));
  EXPECT_EQ(Parity(Bytes(520, 0x00)), Bytes(8, 0x00));
  Bytes one(520, 0x00);
  one[3] = 0x01;
  EXPECT_EQ(Parity(one), (Bytes{0x0A, 0xD0, 0x81, 0xD5, 0xD0, 0x98, 0x9E, 0x4D}));
}

TEST(PantechRs, CodewordsVanishAtTheSixRoots) {
  std::mt19937 rng(11);
  for (int t = 0; t < 5; ++t) {
    Bytes unit(520);
    for (auto& b : unit) b = static_cast<u8>(rng());
    const Bytes p = Parity(unit);
    // Unpack R0..R5 from the 60 bits behind the four leading zeros.
    u64 bits = 0;
    for (u8 b : p) bits = bits << 8 | b;
    ASSERT_EQ(bits >> 60, 0u);
    std::vector<u32> word;
    for (u8 b : unit) {
      u32 s = 0;
      for (u32 i = 0; i < 8; ++i) s |= ((b >> i) & 1u) << (9 - i);
      word.push_back(s);
    }
    for (u32 r = 0; r < 6; ++r) {
      u32 reg = 0;
      for (u32 b = 0; b < 10; ++b) reg |= static_cast<u32>((bits >> (59 - 10 * r - b)) & 1u) << b;
      word.push_back(reg);
    }
    u32 root = 1;
    for (u32 j = 0; j < 6; ++j, root = Mul(root, 2)) {
      u32 acc = 0;  // Horner from the highest coefficient
      for (u32 c : word) acc = Mul(acc, root) ^ c;
      EXPECT_EQ(acc, 0u) << "root " << j << " unit " << t;
    }
  }
}

}  // namespace
