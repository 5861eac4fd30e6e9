// The Datalight 32-bit Hamming code against its definition.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/ecc/dcl_ecc.h"

namespace {

using Bytes = std::vector<u8>;

// Parity of the bits of v selected by `mask`, bit by bit.
u32 Par(u32 v, u32 mask) {
  u32 p = 0;
  for (int i = 0; i < 8; ++i)
    if ((mask >> i) & 1) p ^= (v >> i) & 1;
  return p;
}

u32 Reference(const Bytes& d) {
  u32 c = 0xFF, a = 0xFFFFFFFF, b = 0xFFFFFFFF;
  for (u32 i = 0; i < d.size(); ++i) {
    const u32 v = d[i];
    const u32 t = Par(v, 0x55) | Par(v, 0xAA) << 1 | Par(v, 0x33) << 2 | Par(v, 0xCC) << 3 |
                  Par(v, 0x0F) << 4 | Par(v, 0xF0) << 5 | Par(v, 0xFF) << 6;
    c ^= t;
    if (t & 0x40) a ^= i, b ^= ~i;
  }
  u32 x = 0;
  for (int k = 0; k < 16; ++k) x |= ((a >> k) & 1) << (2 * k + 1) | ((b >> k) & 1) << (2 * k);
  return (x << 6) | (c & 0x3F);
}

TEST(DclEcc, ErasedDataAndTheDefinition) {
  EXPECT_EQ(DclEccGenerate(Bytes(512, 0xFF).data(), 512), 0xFFFFFFFFu);
  EXPECT_EQ(DclEccGenerate(nullptr, 0), 0xFFFFFFFFu);
  // One flipped bit: byte 5 of an erased sector holds 0xFE. The odd byte flips A by 5 and B by
  // ~5, bit 0 leaves the column parities CP0, CP2 and CP4 changed.
  Bytes one(512, 0xFF);
  one[5] = 0xFE;
  EXPECT_EQ(DclEccGenerate(one.data(), 512), Reference(one));
  EXPECT_EQ(DclEccGenerate(one.data(), 512) & 0x3Fu, 0x3Fu ^ 0x15u);
  std::mt19937 rng(76);
  for (u32 n : {1u, 3u, 256u, 512u, 2048u}) {
    Bytes d(n);
    for (auto& b : d) b = static_cast<u8>(rng());
    EXPECT_EQ(DclEccGenerate(d.data(), n), Reference(d)) << n;
  }
}

}  // namespace
