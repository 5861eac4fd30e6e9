// The 4-bit BCH code of the MTK V310 sector layout.
//
// A sector is 528 bytes: 512 data bytes and 16 spare bytes. Bytes 0-519 are the message: bit j
// of byte b is the coefficient of x^(8 (519 - b) + 7 - j), so the bytes go first to last, each
// from its least significant bit. The code is the binary BCH code over GF(2^13) (x^13 + x^4 +
// x^3 + x + 1) correcting 4 bits, generator 0x14523043AB86AB (degree 52, the product of the
// minimal polynomials of alpha, alpha^3, alpha^5, alpha^7); the parity is M(x) x^52 mod g(x).
// Parity coefficient p_k sits at byte 526 - (k + 4) / 8, bit 7 - (k + 4) % 8: p_51 in bit 0 of
// byte 520 down to p_0 in bit 3 of byte 526. The high half of byte 526 and byte 527 keep their
// value. A sector whose bytes 0-519 are all zero has zero parity.
#pragma once

#include "hostif/types.h"

namespace bbm::ecc {

inline constexpr u32 kMtkBch4Sector = 528;
inline constexpr u64 kMtkBch4Generator = 0x14523043AB86ABull;

// Computes the parity of the 528-byte sector in place (bytes 520-525 and the low half of 526).
void MtkBch4Parity(u8* sector);

}  // namespace bbm::ecc
