// The Motorola and XSR position-parity codes: the stated vectors, and random chunks against a
// bit-by-bit evaluation of the definitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/ecc/position_parity.h"
#include "ecc_reference.h"

namespace {

using Bytes = std::vector<u8>;

Bytes Chunk(const std::string& head = {}, u8 fill = 0x00) {
  Bytes d(512, fill);
  std::copy(head.begin(), head.end(), d.begin());
  return d;
}
Bytes OneBit() {
  Bytes d(512, 0x00);
  d[0] = 0x01;
  return d;
}
Bytes Motorola(const Bytes& d, u8 wordBytes) {
  Bytes c(3);
  ECC_Hamming_3BYTE(d.data(), c.data(), wordBytes);
  return c;
}
Bytes Xsr(const Bytes& d, u32 wordBytes) {
  Bytes c(3);
  XsrEcc512(d.data(), c.data(), wordBytes);
  return c;
}

// Parity of the chunk's bits whose position passes `pick`, position = (unit index, bit in unit).
template <class Pick>
u32 ParityOf(const Bytes& d, u32 unitBytes, bool msbFirst, Pick pick) {
  u32 par = 0;
  for (u32 u = 0; u < 512 / unitBytes; ++u) {
    u32 v = 0;
    for (u32 b = 0; b < unitBytes; ++b) {
      const u32 byte = d[unitBytes * u + b];
      v |= msbFirst ? byte << (8 * (unitBytes - 1 - b)) : byte << (8 * b);
    }
    for (u32 c = 0; c < 8 * unitBytes; ++c)
      if (pick(u, c)) par ^= (v >> c) & 1;
  }
  return par;
}

// ECC_Hamming_3BYTE from its definition: 16-bit words, line and column parities.
Bytes MotorolaReference(const Bytes& d, u8 wordBytes) {
  const auto lp = [&](u32 k, u32 v) {
    return ParityOf(d, 2, wordBytes == 2, [&](u32 w, u32) { return ((w >> k) & 1) == v; });
  };
  const auto cp = [&](u32 k, u32 v) {
    return ParityOf(d, 2, wordBytes == 2, [&](u32, u32 c) { return ((c >> k) & 1) == v; });
  };
  Bytes code(3, 0);
  for (u32 v = 0; v < 2; ++v)
    for (u32 k = 0; k < 4; ++k)
      code[v] = static_cast<u8>(code[v] | lp(k, v) << (4 + k) | cp(k, v) << k);
  for (u32 k = 4; k < 8; ++k)
    code[2] = static_cast<u8>(code[2] | lp(k, 1) << k | lp(k, 0) << (k - 4));
  return code;
}

// XsrEcc512 from its tables: position bits a0..a8 (byte address), c0..c2 (bit in byte).
Bytes XsrReference(const Bytes& d, u32 wordBytes) {
  // Names in code order, most significant pair first.
  const std::vector<std::string> order =
      wordBytes == 2 ? std::vector<std::string>{"a6", "a5", "a4", "a3", "c1", "c0",
                                                "a8", "a7", "a2", "a1", "a0", "c2"}
                     : std::vector<std::string>{"a5", "a4", "a3", "a2", "c0", "a8",
                                                "a7", "a6", "a1", "a0", "c2", "c1"};
  Bytes code(3, 0);
  for (u32 i = 0; i < 12; ++i) {
    const bool address = order[i][0] == 'a';
    const u32 k = static_cast<u32>(order[i][1] - '0');
    for (u32 v = 0; v < 2; ++v) {
      const u32 p =
          ParityOf(d, 1, false, [&](u32 a, u32 c) { return (((address ? a : c) >> k) & 1) == v; });
      // ~P(X = 1) first, then ~P(X = 0).
      const u32 bit = 7 - 2 * (i % 4) - (v == 0 ? 1 : 0);
      code[i / 4] = static_cast<u8>(code[i / 4] | (p ^ 1u) << bit);
    }
  }
  return code;
}

TEST(PositionParityCodes, StatedVectors) {
  for (u8 wb : {1, 2}) {
    EXPECT_EQ(Motorola(Chunk(), wb), (Bytes{0, 0, 0}));
    EXPECT_EQ(Motorola(Chunk({}, 0xFF), wb), (Bytes{0, 0, 0}));
    EXPECT_EQ(Motorola(Chunk("abc"), wb), (Bytes{0x0B, 0x0B, 0x00}));
    EXPECT_EQ(Xsr(Chunk(), wb), (Bytes{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Xsr(Chunk({}, 0xFF), wb), (Bytes{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Xsr(OneBit(), wb), (Bytes{0xAA, 0xAA, 0xAA}));
  }
  EXPECT_EQ(Motorola(OneBit(), 1), (Bytes{0xFF, 0x00, 0x0F}));
  EXPECT_EQ(Motorola(OneBit(), 2), (Bytes{0xF7, 0x08, 0x0F}));
  EXPECT_EQ(Xsr(Chunk("abc"), 1), (Bytes{0xFF, 0x3F, 0xCC}));
  EXPECT_EQ(Xsr(Chunk("abc"), 2), (Bytes{0xFF, 0x0F, 0xF3}));
}

TEST(PositionParityCodes, RandomChunksMatchTheDefinitions) {
  for (u32 seed = 1; seed <= 6; ++seed) {
    const Bytes d = ecc_ref::random_bytes(512, seed);
    for (u8 wb : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " word bytes " << int{wb});
      EXPECT_EQ(Motorola(d, wb), MotorolaReference(d, wb));
      EXPECT_EQ(Xsr(d, wb), XsrReference(d, wb));
    }
  }
  // Every single-bit chunk of a few positions (each position bit alone and together).
  for (u32 pos : {1u, 8u, 15u, 16u, 255u * 8 + 3, 4095u}) {
    Bytes d(512, 0);
    d[pos / 8] = static_cast<u8>(1u << (pos % 8));
    for (u8 wb : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "bit " << pos << " word bytes " << int{wb});
      EXPECT_EQ(Motorola(d, wb), MotorolaReference(d, wb));
      EXPECT_EQ(Xsr(d, wb), XsrReference(d, wb));
    }
  }
}

}  // namespace
