// The Lexmark table-page CRC byte and code word: the stated vectors, the CRC against long
// division, and the code word against its definition.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "bbm/ecc/lexmark_ecc.h"
#include "ecc_reference.h"

namespace {

using Bytes = std::vector<u8>;

std::pair<u32, u8> Code(const Bytes& d) {
  u32 w = 0;
  u8 c = 0;
  GenerateECCandCRC_512(d.data(), &w, &c);
  return {w, c};
}

// The code word from its definition, bit by bit.
u32 CodeReference(const Bytes& d) {
  const auto parity = [](u32 v) { return static_cast<u32>(std::popcount(v) & 1); };
  u32 x = 0, all = 0;
  for (u8 b : d) {
    x ^= b;
    all ^= parity(b);
  }
  u32 w = 0;
  for (u32 k = 0; k < 9; ++k) {
    u32 e = 0;
    for (u32 i = 0; i < 512; ++i)
      if (!((i >> k) & 1)) e ^= parity(d[i]);
    w |= e << (19 + k) | (e ^ all) << (3 + k);
  }
  const auto col = [&](std::initializer_list<u32> bits) {
    u32 p = 0;
    for (u32 b : bits) p ^= (x >> b) & 1;
    return p;
  };
  w |= col({0, 1, 2, 3}) << 18 | col({0, 1, 4, 5}) << 17 | col({0, 2, 4, 6}) << 16;
  w |= col({4, 5, 6, 7}) << 2 | col({2, 3, 6, 7}) << 1 | col({1, 3, 5, 7});
  return w;
}

// The reflected CRC-16 register by long division: message bits least significant first, the
// initial register folded into the first 16 bits, divided by x^16 + x^12 + x^5 + 1.
u16 CrcReference(const Bytes& d, u16 init) {
  std::vector<u8> s;
  for (u8 b : d)
    for (int k = 0; k < 8; ++k) s.push_back(static_cast<u8>((b >> k) & 1));
  s.resize(s.size() + 16, 0);
  for (int j = 0; j < 16; ++j) s[j] ^= static_cast<u8>((init >> j) & 1);
  constexpr u32 kGen = 0x1021;  // x^12 + x^5 + 1
  for (std::size_t i = 0; i + 16 < s.size(); ++i) {
    if (!s[i]) continue;
    s[i] = 0;
    for (int k = 0; k < 16; ++k) s[i + 1 + k] ^= static_cast<u8>((kGen >> (15 - k)) & 1);
  }
  u16 reg = 0;
  for (int j = 0; j < 16; ++j) reg = static_cast<u16>(reg | u32{s[s.size() - 16 + j]} << j);
  return reg;
}

TEST(LexmarkEcc, StatedVectors) {
  EXPECT_EQ(Code(Bytes(512, 0xFF)), (std::pair<u32, u8>{0, 0x96}));
  EXPECT_EQ(Code(Bytes(512, 0x00)), (std::pair<u32, u8>{0, 0x68}));
  Bytes d(512, 0x00);
  d[3] = 0x01;
  EXPECT_EQ(Code(d).first, 0x0FE70018u);  // stored as 18 00 E7 0F
  const Bytes check = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(Crc16Mcrf4xx(check.data(), check.size()), 0x6F91);
}

TEST(LexmarkEcc, RandomChunksMatchTheReferences) {
  for (u32 seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    const Bytes d = ecc_ref::random_bytes(512, seed);
    const auto [w, c] = Code(d);
    EXPECT_EQ(w, CodeReference(d));
    EXPECT_EQ(Crc16Mcrf4xx(d.data(), d.size()), CrcReference(d, 0xFFFF));
    EXPECT_EQ(c, static_cast<u8>(CrcReference(d, 0xFFFF)));
  }
}

}  // namespace
