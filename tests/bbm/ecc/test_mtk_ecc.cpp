// The MTK page codes, checked against their definition over bit positions, bit by bit.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/mtk_ecc.h"
#include "ecc_reference.h"

namespace {

using Bytes = std::vector<u8>;

Bytes WithByte(std::size_t size, std::size_t at, u8 value) {
  Bytes d(size, 0);
  d[at] = value;
  return d;
}

// References of the codes as stated, bit by bit (ecc_reference.h).
Bytes RefGetEccVal(const Bytes& d) { return ecc_ref::mtk_sector_code(d.data()); }
Bytes RefEcc2(const Bytes& d, u32 bits, u32 high_shift) {
  return ecc_ref::mtk_ecc2(d.data(), static_cast<u32>(d.size()), bits, high_shift);
}

Bytes GetEcc(const Bytes& d) {
  Bytes out(4, 0x5C);
  GetECCVal(d.data(), out.data());
  return out;
}
Bytes Ecc256(const Bytes& d) {
  Bytes out(3, 0x5C);
  make_ecc_256_ECC2(out.data(), d.data());
  return out;
}
Bytes Ecc8(const Bytes& d) {
  Bytes out(2, 0x5C);
  make_ecc_8_ECC2(out.data(), d.data());
  return out;
}

TEST(MtkEcc, KnownVectors) {
  EXPECT_EQ(GetEcc(Bytes(512, 0)), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(GetEcc(Bytes(512, 0xFF)), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(GetEcc(WithByte(512, 0, 0x01)), (Bytes{0xFF, 0x0F, 0x00, 0x00}));
  EXPECT_EQ(GetEcc(WithByte(512, 511, 0x80)), (Bytes{0x00, 0x00, 0xFF, 0x0F}));
  EXPECT_EQ(Ecc256(Bytes(256, 0)), (Bytes{0x7F, 0xF7, 0xFF}));
  EXPECT_EQ(Ecc256(WithByte(256, 0, 0x01)), (Bytes{0x00, 0x07, 0xFF}));
  EXPECT_EQ(Ecc8(Bytes(8, 0)), (Bytes{0x7F, 0x7F}));
  EXPECT_EQ(Ecc8(WithByte(8, 0, 0x01)), (Bytes{0x00, 0x7F}));
}

TEST(MtkEcc, MatchTheBitPositionDefinition) {
  for (u32 seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const Bytes d = ecc_ref::random_bytes(512, seed);
    EXPECT_EQ(GetEcc(d), RefGetEccVal(d));
    const Bytes h(d.begin(), d.begin() + 256);
    EXPECT_EQ(Ecc256(h), RefEcc2(h, 11, 12));
    const Bytes e(d.begin(), d.begin() + 8);
    EXPECT_EQ(Ecc8(e), RefEcc2(e, 7, 8));
  }
  // Every single-bit block: the code names the bit's position.
  for (u32 p = 0; p < 4096; p += 37) {
    const Bytes d = WithByte(512, p / 8, static_cast<u8>(1u << (p % 8)));
    EXPECT_EQ(GetEcc(d), RefGetEccVal(d)) << p;
  }
}

TEST(MtkEcc, GetEccValIsTheHammingParitiesOfTheSector) {
  // The same code seen as line and column parities: the "clear" half is CP0 CP2 CP4 LP00 LP02
  // ... LP16, the "set" half CP1 CP3 CP5 LP01 ... LP17.
  const Bytes d = ecc_ref::random_bytes(512, 99);
  const ecc_ref::HammingParities h = ecc_ref::hamming_parities(d.data(), 512);
  u32 clear = 0, set = 0;
  for (u32 k = 0; k < 3; ++k) {
    clear |= u32{h.cp[2 * k]} << k;
    set |= u32{h.cp[2 * k + 1]} << k;
  }
  for (u32 k = 0; k < 9; ++k) {
    clear |= u32{h.lp[2 * k]} << (3 + k);
    set |= u32{h.lp[2 * k + 1]} << (3 + k);
  }
  const u32 w = clear | set << 16;
  EXPECT_EQ(GetEcc(d), (Bytes{static_cast<u8>(w), static_cast<u8>(w >> 8), static_cast<u8>(w >> 16),
                              static_cast<u8>(w >> 24)}));
}

TEST(MtkEcc, ParityTableAndSpareSum) {
  for (u32 v = 0; v < 256; ++v) {
    u32 ones = 0;
    for (u32 b = v; b; b >>= 1) ones += b & 1;
    EXPECT_EQ(XORTable[v], ones & 1) << v;
  }
  const Bytes spare = {0x01, 0x02, 0xFF, 0xFF, 0x10, 0x00, 0x99, 0x99};
  // 0x0201 + 0xFFFF + 0x0010, modulo 2^16; the fourth halfword is left out.
  EXPECT_EQ(MtkSpareSum(spare.data(), 3), 0x0210);
  EXPECT_EQ(MtkSpareSum(spare.data(), 0), 0);
}

}  // namespace
