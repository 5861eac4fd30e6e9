// The PocketMory spare code: the stated vectors, the multiplier row by row, and linearity.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/pocketmory_ecc.h"
#include "ecc_reference.h"

namespace {

using Bytes = std::vector<u8>;

Bytes Mult(u8 x) {
  Bytes m(7, 0x5C);
  enc_mult(x, m.data());
  return m;
}
Bytes Reg(const Bytes& d) {
  Bytes p(7, 0x5C);
  enc_reg(static_cast<int>(d.size()), d.data(), p.data());
  return p;
}

TEST(PocketMoryEcc, KnownVectors) {
  EXPECT_EQ(Mult(0xFF), (Bytes{0x2B, 0xB2, 0x2E, 0x82, 0xC5, 0xB4, 0x90}));
  EXPECT_EQ(Mult(0x01), (Bytes{0xE7, 0xB2, 0x86, 0x27, 0xE4, 0x5F, 0xE8}));
  EXPECT_EQ(Mult(0x80), (Bytes{0xBE, 0x6B, 0x39, 0xC3, 0xA7, 0x6E, 0xD8}));
  EXPECT_EQ(Mult(0x00), Bytes(7, 0));
  EXPECT_EQ(Reg(Bytes(512, 0xFF)), (Bytes{0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80}));
  EXPECT_EQ(Reg(Bytes(512, 0x00)), Bytes(7, 0));
  EXPECT_EQ(Reg({}), Bytes(7, 0));
}

TEST(PocketMoryEcc, MultiplierIsLinearAndTheRegisterToo) {
  for (u32 a = 0; a < 256; a += 7)
    for (u32 b = 0; b < 256; b += 11) {
      Bytes sum = Mult(static_cast<u8>(a));
      const Bytes mb = Mult(static_cast<u8>(b));
      for (u32 j = 0; j < 7; ++j) sum[j] ^= mb[j];
      ASSERT_EQ(Mult(static_cast<u8>(a ^ b)), sum) << a << " " << b;
    }
  const Bytes d1 = ecc_ref::random_bytes(512, 3), d2 = ecc_ref::random_bytes(512, 4);
  Bytes x(512);
  for (u32 i = 0; i < 512; ++i) x[i] = d1[i] ^ d2[i];
  Bytes sum = Reg(d1);
  const Bytes r2 = Reg(d2);
  for (u32 j = 0; j < 7; ++j) sum[j] ^= r2[j];
  EXPECT_EQ(Reg(x), sum);
  // The low 3 bits of the last byte never carry code.
  for (u32 seed = 10; seed < 20; ++seed) EXPECT_EQ(Reg(ecc_ref::random_bytes(512, seed))[6] & 7, 0);
}

}  // namespace
