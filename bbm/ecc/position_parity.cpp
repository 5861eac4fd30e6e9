#include "bbm/ecc/position_parity.h"

#include <bit>

namespace {

u32 Par(u32 v) { return static_cast<u32>(std::popcount(v) & 1); }

// The parities a code is made of, over `units` units of `unitBits` bits: ones bit k = XOR of
// the bits whose unit index has bit k set; all = XOR of every bit; x = XOR of all units.
struct Parities {
  u32 ones = 0;
  u32 all = 0;
  u32 x = 0;
  // P(index bit k = v).
  u32 Index(u32 k, u32 v) const {
    const u32 one = (ones >> k) & 1;
    return v ? one : one ^ all;
  }
  // P(bit-in-unit bit k = v).
  u32 Column(u32 k, u32 v, u32 unitBits) const {
    u32 mask = 0;
    for (u32 c = 0; c < unitBits; ++c)
      if (((c >> k) & 1) == v) mask |= 1u << c;
    return Par(x & mask);
  }
};

}  // namespace

void ECC_Hamming_3BYTE(const u8* data, u8* code, u8 wordBytes) {
  Parities p;
  for (u32 w = 0; w < 256; ++w) {
    const u32 lo = data[2 * w], hi = data[2 * w + 1];
    const u32 word = wordBytes == 2 ? (lo << 8 | hi) : (hi << 8 | lo);
    p.x ^= word;
    if (Par(word)) p.ones ^= w;
  }
  p.all = Par(p.x);
  const auto half = [&](u32 v) {
    u32 b = 0;
    for (u32 k = 0; k < 4; ++k) b |= p.Index(k, v) << (4 + k) | p.Column(k, v, 16) << k;
    return static_cast<u8>(b);
  };
  code[0] = half(0);
  code[1] = half(1);
  u32 high = 0;
  for (u32 k = 4; k < 8; ++k) high |= p.Index(k, 1) << k | p.Index(k, 0) << (k - 4);
  code[2] = static_cast<u8>(high);
}

void XsrEcc512(const u8* data, u8* code, u32 wordBytes) {
  Parities p;
  for (u32 a = 0; a < 512; ++a) {
    p.x ^= data[a];
    if (Par(data[a])) p.ones ^= a;
  }
  p.all = Par(p.x);
  // Position bits in code order: 0-8 the address bits, 9-11 the bit-in-byte bits.
  static constexpr u8 kOrder8[12] = {5, 4, 3, 2, 9, 8, 7, 6, 1, 0, 11, 10};
  static constexpr u8 kOrder16[12] = {6, 5, 4, 3, 10, 9, 8, 7, 2, 1, 0, 11};
  const u8* order = wordBytes == 2 ? kOrder16 : kOrder8;
  for (u32 byte = 0; byte < 3; ++byte) {
    u32 b = 0;
    for (u32 i = 0; i < 4; ++i) {
      const u32 x = order[4 * byte + i];
      const auto parity = [&](u32 v) { return x < 9 ? p.Index(x, v) : p.Column(x - 9, v, 8); };
      b |= (parity(1) ^ 1u) << (7 - 2 * i) | (parity(0) ^ 1u) << (6 - 2 * i);
    }
    code[byte] = static_cast<u8>(b);
  }
}
