// The HiFFS map-page codes: the sector code (the XSR position-parity code) against MakeECC's
// definition on both bus widths, and the spare-byte code.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "bbm/ecc/position_parity.h"
#include "bbm/ecc/spare_gen.h"

namespace {

using Bytes = std::vector<u8>;

// MakeECC as defined: data bit a = 8n + k; pair p holds (Q_i XOR P, Q_i) for the address bit
// i of its place in the width's order; the 24 bits complemented, low byte first.
Bytes MakeEcc(const Bytes& d, u32 width) {
  static const int order8[12] = {5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4};
  static const int order16[12] = {6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5};
  u32 all = 0, q[12] = {};
  for (u32 a = 0; a < 4096; ++a) {
    const u32 bit = (d[a / 8] >> (a % 8)) & 1u;
    all ^= bit;
    for (int i = 0; i < 12; ++i)
      if ((a >> i) & 1u) q[i] ^= bit;
  }
  u32 e = 0;
  for (int p = 0; p < 12; ++p) {
    const int i = (width == 1 ? order8 : order16)[p];
    e |= (q[i] ^ all) << (2 * p) | q[i] << (2 * p + 1);
  }
  e ^= 0xFFFFFF;
  return {static_cast<u8>(e), static_cast<u8>(e >> 8), static_cast<u8>(e >> 16)};
}

Bytes Xsr(const Bytes& d, u32 width) {
  Bytes code(3);
  XsrEcc512(d.data(), code.data(), width);
  return code;
}

TEST(HiffsCodes, SectorCodeIsMakeEccOnBothWidths) {
  Bytes first(512, 0);
  first[0] = 0x01;
  for (u32 w : {1u, 2u}) {
    SCOPED_TRACE(w);
    EXPECT_EQ(Xsr(first, w), (Bytes{0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(Xsr(Bytes(512, 0), w), (Bytes{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Xsr(Bytes(512, 0xFF), w), (Bytes{0xFF, 0xFF, 0xFF}));
    for (u32 seed : {1u, 2u, 3u}) {
      const Bytes d = ecc_ref::random_bytes(512, seed);
      EXPECT_EQ(Xsr(d, w), MakeEcc(d, w)) << seed;
    }
  }
}

TEST(HiffsCodes, SpareGenCountsZeroBits) {
  u8 code[4] = {0, 0, 0, 0x5C};
  const u8 erased[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  ECC_SpareGen(erased, code);
  EXPECT_EQ(Bytes(code, code + 4), (Bytes{0xFF, 0xFF, 0x00, 0x5C}));
  const u8 some[6] = {0x00, 0xFE, 0xFF, 0x0F, 0xFF, 0xFF};
  ECC_SpareGen(some, code);
  EXPECT_EQ(code[2], 8 + 1 + 4);
}

}  // namespace
