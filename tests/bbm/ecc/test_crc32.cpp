// The standard CRC-32 against long division.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/ecc/crc32.h"
#include "crc_reflected_reference.h"

namespace {

// Compares the CRC with its standard check value, the empty input and long division.
TEST(Crc32, CheckValueAndLongDivision) {
  const u8 check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(ecc::Crc32(check, 9), 0xCBF43926u);
  EXPECT_EQ(ecc::Crc32(nullptr, 0), 0u);
  std::mt19937 rng(206);
  for (u32 n : {1u, 4u, 48u, 152u, 2048u}) {
    std::vector<u8> d(n);
    for (auto& b : d) b = static_cast<u8>(rng());
    // The reference does not invert its result, so the complement is applied here. Both start from
    // all ones.
    EXPECT_EQ(ecc::Crc32(d.data(), n), ~crc_ref::Reflected32(d.data(), n, 0x04C11DB7u, ~0u)) << n;
  }
}

}  // namespace
