// The 24-bit parity code of the Voicemate2 management page and address tables.
//
// Over n bytes d[0..n-1] (n = 128 for half a management page, 4 for one address): x = the XOR
// of all bytes; one[k] / zero[k] = the XOR of the bytes whose index has bit k set / clear, for
// the index bits of n (k = 0 to 6 for 128 bytes, 0 and 1 for 4); par(v) = the XOR of v's bits.
//   rl: bit 7 par(zero[0]), 6 par(one[0]), 5 par(zero[1]), 4 par(one[1]), 3 par(zero[2]),
//       2 par(one[2]), 1 par(zero[3]), 0 par(one[3])
//   rh: bit 7 par(zero[4]), 6 par(one[4]), 5 par(zero[5]), 4 par(one[5]), 3 par(zero[6]),
//       2 par(one[6]), bits 1 and 0 zero
//   c:  bit 7 x0^x2^x4^x6, 6 x1^x3^x5^x7, 5 x0^x1^x4^x5, 4 x2^x3^x6^x7, 3 x0^x1^x2^x3,
//       2 x4^x5^x6^x7, bits 1 and 0 zero (xi: bit i of x)
// The code is stored as the four bytes 00, R(c), R(rh), R(rl), R reversing the bit order of a
// byte. Bytes whose parities are all even (four or 128 bytes of 0xFF) give 0.
#pragma once

#include "hostif/types.h"

// The code of `n` bytes at `data` (n is 4 or 128; index bits above those of n count as clear),
// as the 32-bit value whose big-endian bytes are 00, R(c), R(rh), R(rl).
u32 tools_calculate_ecc(const u8* data, u8 n);
