// The Atmel-style 256-byte Hamming code against its parities taken one by one from the data
// bits, and the vectors of the Monahans relocation page.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/ecc/atmel_ecc.h"

namespace {

using Bytes = std::vector<u8>;

// Parity of the data bits whose byte index (line) or bit number (column) has bit b equal to v.
u32 LineParity(const u8* d, int b, u32 v) {
  u32 p = 0;
  for (u32 i = 0; i < 256; ++i)
    if (((i >> b) & 1u) == v)
      for (int k = 0; k < 8; ++k) p ^= (d[i] >> k) & 1u;
  return p;
}
u32 ColumnParity(const u8* d, int b, u32 v) {
  u32 p = 0;
  for (u32 i = 0; i < 256; ++i)
    for (u32 k = 0; k < 8; ++k)
      if (((k >> b) & 1u) == v) p ^= (d[i] >> k) & 1u;
  return p;
}

// The code as the parities LP(b, 1) LP(b, 0) and CP(b, 1) CP(b, 0), complemented.
Bytes Reference(const u8* d) {
  u32 c0 = 0, c1 = 0, c2 = 0;
  for (int b = 7; b >= 4; --b) c0 = c0 << 2 | LineParity(d, b, 1) << 1 | LineParity(d, b, 0);
  for (int b = 3; b >= 0; --b) c1 = c1 << 2 | LineParity(d, b, 1) << 1 | LineParity(d, b, 0);
  for (int b = 2; b >= 0; --b) c2 = c2 << 2 | ColumnParity(d, b, 1) << 1 | ColumnParity(d, b, 0);
  return {static_cast<u8>(~c0), static_cast<u8>(~c1), static_cast<u8>(~(c2 << 2))};
}

Bytes Code256(const Bytes& d) {
  Bytes out(3, 0x5C);
  Compute256(d.data(), out.data());
  return out;
}

TEST(AtmelEcc, Compute256AgainstItsParities) {
  EXPECT_EQ(Code256(Bytes(256, 0x00)), (Bytes{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Code256(Bytes(256, 0xFF)), (Bytes{0xFF, 0xFF, 0xFF}));
  // One bit: bit 5 of byte 0x9C. Its line bits are those of 0x9C, its column bits those of 5.
  Bytes one(256, 0);
  one[0x9C] = 0x20;
  EXPECT_EQ(Code256(one), Reference(one.data()));
  EXPECT_EQ(Code256(one)[2], static_cast<u8>(~0b10011000));
  std::mt19937 rng(201);
  for (int n = 0; n < 20; ++n) {
    Bytes d(256);
    for (auto& b : d) b = static_cast<u8>(rng());
    EXPECT_EQ(Code256(d), Reference(d.data())) << n;
  }
}

TEST(AtmelEcc, TwoCodesOfPairExchangedHalves) {
  Bytes abc(512, 0);
  abc[0] = 'a', abc[1] = 'b', abc[2] = 'c';
  Bytes out(6);
  ECC_Monahans_2_3BByte(abc.data(), out.data());
  EXPECT_EQ(out, (Bytes{0xFF, 0xFC, 0xC3, 0xFF, 0xFF, 0xFF}));
  std::mt19937 rng(5114);
  Bytes d(512);
  for (auto& b : d) b = static_cast<u8>(rng());
  ECC_Monahans_2_3BByte(d.data(), out.data());
  for (u32 h = 0; h < 2; ++h) {
    Bytes half(d.begin() + 256 * h, d.begin() + 256 * (h + 1));
    for (u32 i = 0; i < 256; i += 2) std::swap(half[i], half[i + 1]);
    EXPECT_EQ(Bytes(out.begin() + 3 * h, out.begin() + 3 * h + 3), Reference(half.data())) << h;
  }
}

}  // namespace
