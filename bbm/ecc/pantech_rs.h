// The 8-byte Reed-Solomon parity of a 520-byte unit of the Pantech system block: GF(2^10) with
// x^10 + x^3 + 1 (alpha = 2), generator (x + alpha^0) ... (x + alpha^5), six parity symbols.
// Byte bit b of each unit byte becomes symbol bit 9 - b (symbol bits 1 and 0 are 0). The
// register R0..R5 (R0 the highest coefficient) is packed as the 60 bits R0 bit 0, R0 bit 1, ..,
// R5 bit 9 behind four 0 bits, each byte filled from its most significant bit. An all-0xFF unit
// gives 0A DD C5 F4 61 41 F2 CB, an all-zero unit eight zero bytes.
#pragma once

#include "hostif/types.h"

namespace ecc {

inline constexpr u32 kPantechUnitBytes = 520;

// The parity of the 520 bytes at `unit` into parity[0..7].
void PantechUnitParity(const u8* unit, u8* parity);

}  // namespace ecc
