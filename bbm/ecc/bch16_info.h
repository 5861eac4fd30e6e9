// The BCH code of the bad-block info pages of the three-region layouts: 16 bit errors
// corrected over GF(2^14) with x^14 + x^13 + x^12 + x^9 + x^8 + x + 1 (0x7303), generator of
// degree 224 (the distinct minimal polynomials of alpha^1 .. alpha^32), over chunks of 1024
// bytes. Most significant bit first: byte 0 bit 7 is the highest power of the message; the 224
// parity bits (the remainder of M(x) x^224 by g(x)) are stored in 28 bytes from x^223 (bit 7 of
// byte 0) down to x^0 (bit 0 of byte 27).
//
//   u8 parity[bch16_info::kParityBytes];
//   bch16_info::Parity(chunk, parity);  // chunk: 1024 bytes
#pragma once

#include <array>

#include "hostif/types.h"

namespace bch16_info {

inline constexpr u32 kChunkBytes = 1024;
inline constexpr u32 kParityBytes = 28;
// g(x) - x^224, coefficient of x^223 in bit 7 of byte 0.
inline constexpr std::array<u8, kParityBytes> kGenerator = {
    0xCB, 0xBA, 0x8C, 0xE6, 0x53, 0x22, 0x9A, 0xF0, 0xAC, 0xEB, 0x33, 0xC2, 0x71, 0x27,
    0x6F, 0xDD, 0x32, 0xE4, 0x41, 0x32, 0x39, 0x9B, 0x84, 0x7E, 0x7C, 0x31, 0xD3, 0x37};

// The 28 parity bytes of `len` bytes (a chunk is 1024) into parity[0..27].
void Parity(const u8* data, u32 len, u8* parity);

}  // namespace bch16_info
