// The Monahans 6-byte code against its definition, symbol by symbol, and the known vectors.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/ecc/monahans_ecc.h"

namespace {

using Bytes = std::vector<u8>;

// The definition read literally: 2048 symbols, for each index bit the XOR of the symbols on
// either side, packed into 48 bits.
Bytes Reference(const Bytes& d, int word_size) {
  u64 value = 0;
  for (int t = 0; t < 11; ++t) {
    u32 a = 0, b = 0;
    for (int m = 0; m < 256; ++m) {
      const u32 w =
          word_size == 2 ? d[2 * m] * 256u + d[2 * m + 1] : d[2 * m] + 256u * d[2 * m + 1];
      for (int j = 0; j < 8; ++j) {
        const u32 sym = (w >> (2 * j)) & 3u;
        const int index = 8 * m + j;
        if ((index >> t) & 1)
          b ^= sym;
        else
          a ^= sym;
      }
    }
    value |= u64{a} << (2 * t) | u64{b} << (22 + 2 * t);
  }
  Bytes out(6);
  for (int i = 0; i < 6; ++i) out[i] = static_cast<u8>(value >> (8 * i));
  return out;
}

Bytes Code(const Bytes& d, u8 word_size) {
  Bytes out(6, 0x5C);
  ECC_Monahans_6BYTE(d.data(), out.data(), word_size);
  return out;
}

TEST(MonahansEcc, KnownVectors) {
  Bytes zeros(512, 0), ones(512, 0xFF);
  EXPECT_EQ(Code(zeros, 1), Bytes(6, 0));
  EXPECT_EQ(Code(ones, 1), Bytes(6, 0));
  EXPECT_EQ(Code(ones, 2), Bytes(6, 0));
  Bytes first = zeros;
  first[0] = 0x01;
  EXPECT_EQ(Code(first, 1), (Bytes{0x55, 0x55, 0x15, 0, 0, 0}));
  Bytes second = zeros;
  second[1] = 0x01;  // the same word's low bit on a 16-bit bus
  EXPECT_EQ(Code(second, 2), (Bytes{0x55, 0x55, 0x15, 0, 0, 0}));
  Bytes abc = zeros;
  abc[0] = 'a', abc[1] = 'b', abc[2] = 'c';
  EXPECT_EQ(Code(abc, 1), (Bytes{0xE2, 0xFF, 0x7F, 0x07, 0, 0}));
  EXPECT_EQ(Code(abc, 2), (Bytes{0xD2, 0xFF, 0x7F, 0x0B, 0, 0}));
  Bytes last = zeros;
  last[511] = 0x80;
  EXPECT_EQ(Code(last, 1), (Bytes{0x00, 0x00, 0x80, 0xAA, 0xAA, 0x0A}));
  EXPECT_EQ(Code(last, 2), (Bytes{0x20, 0x00, 0x80, 0xA2, 0xAA, 0x0A}));
}

TEST(MonahansEcc, RandomSectorsMatchTheDefinition) {
  std::mt19937 rng(108);
  for (int n = 0; n < 20; ++n) {
    Bytes d(512);
    for (auto& b : d) b = static_cast<u8>(rng());
    for (u8 ws : {1, 2}) EXPECT_EQ(Code(d, ws), Reference(d, ws)) << n << " " << int{ws};
  }
}

}  // namespace
