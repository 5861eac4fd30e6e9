// The table-driven MSB-first CRC-16 against polynomial long division and a known value.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/ecc/crc16_msb.h"
#include "crc16_reference.h"

namespace {

// Checks a CRC object, built for one polynomial and called with data, length and start value,
// against a literal and then bitwise division over random data.
TEST(Crc16Msb, KnownValueAndLongDivision) {
  // Being constexpr, this also proves the object can be built at compile time.
  constexpr ecc::Crc16Msb crc(0x8005);
  const std::vector<u8> digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(crc(digits.data(), 9, 0x4F4E), 0x2771);
  EXPECT_EQ(crc_ref::Crc16Msb(digits, 0x8005, 0x4F4E), 0x2771);

  std::mt19937 rng(7);
  for (u16 poly : {u16{0x8005}, u16{0x1021}}) {
    for (u32 len : {2u, 6u, 513u, 2020u}) {
      std::vector<u8> data(len);
      for (u8& b : data) b = static_cast<u8>(rng());
      const u16 init = static_cast<u16>(rng());
      const ecc::Crc16Msb code(poly);
      EXPECT_EQ(code(data.data(), len, init), crc_ref::Crc16Msb(data, poly, init))
          << poly << " " << len;
    }
  }
}

}  // namespace
