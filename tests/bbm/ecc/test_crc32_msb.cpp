// The table-driven MSB-first CRC-32 against long division and a known value.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/ecc/crc32_msb.h"
#include "crc_reference.h"

namespace {

// Holds the CRC and its long-division reference to one literal, then compares them over several
// lengths.
TEST(Crc32Msb, KnownValue) {
  const std::vector<u8> digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(ecc::Crc32MsbNoAugment(digits.data(), 9), 0x74527081u);
  EXPECT_EQ(crc_ref::Crc32MsbNoAugment(digits), 0x74527081u);
}

TEST(Crc32Msb, EqualsLongDivision) {
  std::mt19937 rng(5);
  for (u32 len : {4u, 5u, 12u, 512u, 2048u}) {
    for (int round = 0; round < 3; ++round) {
      std::vector<u8> data(len);
      // Round 0 uses erased data and the other two random bytes. Length 5 covers input that is not
      // whole 32-bit words.
      for (u8& b : data) b = static_cast<u8>(round == 0 ? 0xFF : rng());
      EXPECT_EQ(ecc::Crc32MsbNoAugment(data.data(), len), crc_ref::Crc32MsbNoAugment(data))
          << len << " " << round;
    }
  }
}

}  // namespace
