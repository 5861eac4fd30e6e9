#include "bbm/ecc/atmel_ecc.h"

#include <array>
#include <bit>

namespace {

// Pairs (odd bit, even bit) of bits hi .. hi - 3 of two values, from the most significant bit.
u8 Interleave4(u32 odd, u32 even, int hi) {
  u32 v = 0;
  for (int b = hi; b > hi - 4; --b) v = (v << 2) | ((odd >> b) & 1u) << 1 | ((even >> b) & 1u);
  return static_cast<u8>(v);
}

}  // namespace

void Compute256(const u8* data, u8* code) {
  u32 c = 0, odd_line = 0, even_line = 0;
  for (u32 i = 0; i < 256; ++i) {
    c ^= data[i];
    if (std::popcount(static_cast<u32>(data[i])) & 1) {
      odd_line ^= i;
      even_line ^= 255 - i;
    }
  }
  u32 odd_col = 0, even_col = 0;
  for (u32 k = 0; k < 8; ++k)
    if ((c >> k) & 1u) {
      odd_col ^= k;
      even_col ^= 7 - k;
    }
  code[0] = static_cast<u8>(~Interleave4(odd_line, even_line, 7));
  code[1] = static_cast<u8>(~Interleave4(odd_line, even_line, 3));
  code[2] = static_cast<u8>(~(Interleave4(odd_col, even_col, 3) << 2));
}

void ECC_Monahans_2_3BByte(const u8* data, u8* out) {
  std::array<u8, 256> half{};
  for (u32 h = 0; h < 2; ++h) {
    for (u32 i = 0; i < 256; i += 2) {
      half[i] = data[256 * h + i + 1];
      half[i + 1] = data[256 * h + i];
    }
    Compute256(half.data(), out + 3 * h);
  }
}
