// The BCM5892 24-bit Hamming code against its table of XORs taken bit by bit, and the vectors
// of the header pages.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/ecc/bcm5892_ecc.h"

namespace {

using Bytes = std::vector<u8>;

u32 Bit(u32 v, int k) { return (v >> k) & 1u; }

// The definition row by row.
u32 Reference(const Bytes& d) {
  u32 r = 0;
  for (u32 i = 0; i < d.size(); ++i) {
    const u32 v = d[i];
    u32 p = 0;
    for (int k = 0; k < 8; ++k) p ^= Bit(v, k);
    r ^= (Bit(v, 1) ^ Bit(v, 3) ^ Bit(v, 5) ^ Bit(v, 7)) << 0;
    r ^= (Bit(v, 2) ^ Bit(v, 3) ^ Bit(v, 6) ^ Bit(v, 7)) << 1;
    r ^= (Bit(v, 4) ^ Bit(v, 5) ^ Bit(v, 6) ^ Bit(v, 7)) << 2;
    for (int n = 3; n <= 11; ++n) r ^= (p & Bit(i, n - 3)) << n;
    r ^= (Bit(v, 0) ^ Bit(v, 2) ^ Bit(v, 4) ^ Bit(v, 6)) << 12;
    r ^= (Bit(v, 0) ^ Bit(v, 1) ^ Bit(v, 4) ^ Bit(v, 5)) << 13;
    r ^= (Bit(v, 0) ^ Bit(v, 1) ^ Bit(v, 2) ^ Bit(v, 3)) << 14;
    for (int n = 15; n <= 23; ++n) r ^= (p & (Bit(i, n - 15) ^ 1u)) << n;
  }
  return r;
}

// The three stored bytes of a 512-byte chunk's code: its three low bytes complemented.
Bytes Stored(u32 r) {
  return {static_cast<u8>(~r), static_cast<u8>(~(r >> 8)), static_cast<u8>(~(r >> 16))};
}

TEST(Bcm5892Ecc, VectorsAndTheDefinition) {
  Bytes d(512, 0xFF);
  EXPECT_EQ(NANDCalcSwEcc(d.data(), 512), 0u);
  d[0] = 0xFE;
  EXPECT_EQ(Stored(NANDCalcSwEcc(d.data(), 512)), (Bytes{0xFF, 0x0F, 0x00}));
  d[0] = 0xFF, d[511] = 0xFE;
  EXPECT_EQ(Stored(NANDCalcSwEcc(d.data(), 512)), (Bytes{0x07, 0x80, 0xFF}));
  std::mt19937 rng(208);
  for (u32 n : {1u, 8u, 32u, 512u, 700u}) {  // 700: the index counts only its low 9 bits
    Bytes r(n);
    for (auto& b : r) b = static_cast<u8>(rng());
    EXPECT_EQ(NANDCalcSwEcc(r.data(), n), Reference(r)) << n;
  }
}

}  // namespace
