// The Atmel-style 256-byte Hamming code against its parities taken one by one from the data
// bits, and the vectors of the Monahans relocation page.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "atmel_reference.h"
#include "bbm/ecc/atmel_ecc.h"

namespace {

using Bytes = std::vector<u8>;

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
  EXPECT_EQ(Code256(one), atmel_ref::Code(one.data()));
  EXPECT_EQ(Code256(one)[2], static_cast<u8>(~0b10011000));
  std::mt19937 rng(201);
  for (int n = 0; n < 20; ++n) {
    Bytes d(256);
    for (auto& b : d) b = static_cast<u8>(rng());
    EXPECT_EQ(Code256(d), atmel_ref::Code(d.data())) << n;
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
  EXPECT_EQ(out, atmel_ref::Pair(d.data()));
}

}  // namespace
