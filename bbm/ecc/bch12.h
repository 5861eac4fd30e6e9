// BCH12: the 12-bit-correcting BCH code of the MP BBT table page chunks.
//
// Binary BCH over GF(2^13), p(x) = x^13 + x^4 + x^3 + x + 1, t = 12: the generator (degree 156)
// is the product of the distinct minimal polynomials of alpha, alpha^3, ..., alpha^23. The 518
// message bytes are read most significant bit first (bit 7 of byte 0 is the coefficient of
// x^4143); the parity x^156 m(x) mod g(x) goes out in 20 bytes, the coefficient of x^155 in bit
// 7 of byte 0 down to x^0 in bit 4 of byte 19, bits 3..0 of byte 19 zero (left-aligned).
// Example: 518 bytes 0xFF give 40 3E 2B 9B A1 82 43 E4 56 51 D5 8A CE 79 77 4F C0 0A 5A 60.
#pragma once

#include "hostif/types.h"

class BCH12 {
 public:
  static constexpr u32 kDataBytes = 518;
  static constexpr u32 kParityBytes = 20;
  // The parity of the kDataBytes bytes at `data` into ecc[0 .. kParityBytes - 1].
  static void Encode(const u8* data, u8* ecc);
};
