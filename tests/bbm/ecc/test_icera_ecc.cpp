// The ICERA header checksum and fragment code against their definitions.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/ecc/icera_ecc.h"
#include "hostif/types.h"

namespace {

using Bytes = std::vector<u8>;

TEST(IceraChecksum, WorkedExampleAndFolding) {
  const Bytes groups = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
  EXPECT_EQ(CalculateChecksumI4(groups.data(), 16), 0xFFFFFBF3u);
  // Each group's fourth byte and a trailing partial group do not count: 0x020103 folds to
  // 0x0103 | 0x02.
  const Bytes tail = {1, 2, 3, 0xEE, 9, 9};
  EXPECT_EQ(CalculateChecksumI4(tail.data(), 6), ~u32{0x0103});
  // The fold is an OR: 0x1FFFF folds to 0xFFFF | 1 (an addition would give 0x0001).
  const Bytes carry = {0, 1, 0, 0, 0xFF, 0, 0xFF, 0};
  EXPECT_EQ(CalculateChecksumI4(carry.data(), 8), ~u32{0xFFFF});
  EXPECT_EQ(CalculateChecksumI4(nullptr, 0), 0xFFFFFFFFu);
}

// The definition: 32-bit little-endian words XORed, the XOR of the column's four bytes, and the
// row code over the odd-parity bytes.
u32 Reference(const Bytes& d) {
  u32 col = 0;
  for (std::size_t i = 0; i + 4 <= d.size(); i += 4) col ^= load_le32(&d[i]);
  const u32 x = (col ^ col >> 8 ^ col >> 16 ^ col >> 24) & 0xFF;
  u32 row = 0;
  for (u32 p = 0; p < d.size(); ++p) {
    u32 ones = 0;
    for (int k = 0; k < 8; ++k) ones += (d[p] >> k) & 1;
    if (ones & 1) row ^= p;
  }
  auto b = [x](int i) { return (x >> i) & 1; };
  return (b(0) ^ b(1) ^ b(5) ^ b(6) ^ b(7)) | (b(1) ^ b(3) ^ b(4) ^ b(7)) << 1 |
         (b(0) ^ b(1) ^ b(2) ^ b(4) ^ b(6)) << 2 | (b(0) ^ b(2) ^ b(3) ^ b(5)) << 3 | row << 4;
}

TEST(IceraFragmentEcc, MatchesTheDefinition) {
  Bytes zeros(528, 0);
  EXPECT_EQ(mphalnand_ECCCalculate(zeros.data(), 528), 0u);
  Bytes one = zeros;
  one[527] = 0x01;  // x0 set: e0, e2, e3; row 527
  EXPECT_EQ(mphalnand_ECCCalculate(one.data(), 528), (527u << 4) | 0b1101u);
  std::mt19937 rng(152);
  for (int n = 0; n < 10; ++n) {
    Bytes d(528);
    for (auto& v : d) v = static_cast<u8>(rng());
    EXPECT_EQ(mphalnand_ECCCalculate(d.data(), 528), Reference(d));
  }
}

}  // namespace
