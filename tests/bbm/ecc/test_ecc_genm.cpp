// The 16-bit-word Hamming code of a 512-byte sector: the stated vectors, and random sectors
// against the parity definition computed bit by bit here.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/ecc_genm.h"
#include "ecc_reference.h"

namespace {

using Bytes = std::vector<u8>;

Bytes Code(const Bytes& sector) {
  Bytes c(3);
  ECC_GenM(c.data(), sector.data());
  return c;
}

// E from the definition: every bit a = 16n + p of the 256 big-endian words.
Bytes Reference(const Bytes& s) {
  u32 all = 0, q[8] = {}, r[4] = {};
  for (u32 n = 0; n < 256; ++n) {
    const u32 w = u32{s[2 * n]} << 8 | s[2 * n + 1];
    for (u32 p = 0; p < 16; ++p) {
      const u32 bit = (w >> p) & 1;
      all ^= bit;
      for (u32 m = 0; m < 8; ++m) q[m] ^= ((n >> m) & 1) & bit;
      for (u32 m = 0; m < 4; ++m) r[m] ^= ((p >> m) & 1) & bit;
    }
  }
  u32 e = 0;
  for (u32 m = 0; m < 8; ++m) e |= q[m] << (2 * m + 1) | (q[m] ^ all) << (2 * m);
  for (u32 m = 0; m < 4; ++m) e |= r[m] << (17 + 2 * m) | (r[m] ^ all) << (16 + 2 * m);
  e ^= 0xFFFFFF;
  return {static_cast<u8>(e), static_cast<u8>(e >> 8), static_cast<u8>(e >> 16)};
}

TEST(EccGenM, Vectors) {
  EXPECT_EQ(Code(Bytes(512, 0x00)), (Bytes{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Code(Bytes(512, 0xFF)), (Bytes{0xFF, 0xFF, 0xFF}));
  Bytes b0(512, 0x00);
  b0[0] = 0x01;
  EXPECT_EQ(Code(b0), (Bytes{0xAA, 0xAA, 0x6A}));
  Bytes b1(512, 0x00);
  b1[1] = 0x01;
  EXPECT_EQ(Code(b1), (Bytes{0xAA, 0xAA, 0xAA}));
  Bytes last(512, 0xFF);
  last[511] = 0xFE;
  EXPECT_EQ(Code(last), (Bytes{0x55, 0x55, 0xAA}));
  // The marker sector of the 1024-word control pages.
  Bytes marker(512, 0xFF);
  marker[4] = 0x01;
  marker[5] = 0xF8;
  marker[6] = marker[7] = 0x00;
  EXPECT_EQ(Code(marker), (Bytes{0xFF, 0xFF, 0x30}));
}

TEST(EccGenM, RandomSectorsFollowTheParityDefinition) {
  for (u32 seed = 1; seed <= 8; ++seed) {
    const Bytes s = ecc_ref::random_bytes(512, seed);
    EXPECT_EQ(Code(s), Reference(s)) << seed;
  }
}

}  // namespace
