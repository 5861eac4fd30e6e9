// CRC-32 of polynomial 0x04C11DB7, most significant bit first, without reflection, as a
// bad-block table page carries it: the register starts as the complement of the first four
// bytes (taken most significant byte first), each further byte b is shifted in with
// register = ((register << 8) | b) XOR T[register >> 24], where T[i] is the remainder of i << 24
// by the polynomial, and the result is the complement of the register. No zero bytes are
// appended, so the result is the complement of (M(x) + (x^31 + ... + 1) x^(8n - 32)) mod P(x)
// for the n message bytes M.
//
// Example: the bytes "123456789" give 0x74527081.
#pragma once

#include "hostif/types.h"

namespace ecc {

// The CRC of `len` bytes (normally at least four; fewer fill only the top of the first
// register word, the rest of it 0).
u32 Crc32MsbNoAugment(const u8* data, u32 len);

}  // namespace ecc
