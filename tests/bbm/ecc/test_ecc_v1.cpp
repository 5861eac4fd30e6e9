// The four-byte Hamming code: the stated vectors, and random blocks against the parities
// written out bit by bit as the definition gives them.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/ecc_v1.h"
#include "ecc_reference.h"

namespace {

std::vector<u8> Code(const std::vector<u8>& d, int offset = 0) {
  std::vector<u8> c(4);
  bbm::ecc::ComputeEccV1(d.data(), c.data(), offset);
  return c;
}

// E and O bit by bit: every data bit (byte i, bit j) that is 1 toggles, for the column bits,
// E or O bit 0-2 by bit 0-2 of j, and for the row bits E or O bit k + 3 by bit k of i.
std::vector<u8> Reference(const u8* d) {
  u32 e = 0, o = 0;
  for (u32 i = 0; i < 512; ++i)
    for (u32 j = 0; j < 8; ++j) {
      if (!((d[i] >> j) & 1)) continue;
      for (u32 k = 0; k < 3; ++k) ((j >> k) & 1 ? o : e) ^= 1u << k;
      for (u32 k = 0; k < 9; ++k) ((i >> k) & 1 ? o : e) ^= 1u << (k + 3);
    }
  return {static_cast<u8>(0xF0 | (~o >> 8 & 0xF)), static_cast<u8>(~o),
          static_cast<u8>(0xF0 | (~e >> 8 & 0xF)), static_cast<u8>(~e)};
}

TEST(EccV1, VectorsAndTheDefinition) {
  std::vector<u8> ff(512, 0xFF);
  EXPECT_EQ(Code(ff), (std::vector<u8>{0xFF, 0xFF, 0xFF, 0xFF}));
  ff[0] = 0xFE;
  EXPECT_EQ(Code(ff), (std::vector<u8>{0xFF, 0xFF, 0xF0, 0x00}));
  ff[0] = 0xFF;
  ff[511] = 0xFE;
  EXPECT_EQ(Code(ff), (std::vector<u8>{0xF0, 0x07, 0xFF, 0xF8}));
  for (u32 seed = 1; seed <= 5; ++seed) {
    const std::vector<u8> d = ecc_ref::random_bytes(520, seed);
    EXPECT_EQ(Code(d, 8), Reference(d.data() + 8)) << seed;
  }
}

}  // namespace
