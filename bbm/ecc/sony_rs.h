// The Reed-Solomon sector code of the SONY table pages: GF(2^10) with x^10 + x^3 + 1, generator
// (x + alpha)(x + alpha^2) ... (x + alpha^8), 512 message symbols and 8 parity symbols (four
// correctable). The encoder is the dividing shift register with one constant multiplier per
// generator coefficient, each a 10 x 10 matrix over GF(2) (column i = g_k alpha^i), so it needs
// no logarithm or exponent tables.
//
// Message symbol i = data byte i XOR 0xFF, byte 0 the highest power; the parity symbols r7,
// r6, ..., r0 are complemented within their ten bits and packed least significant bit first:
// N = ~r7 + (~r6 << 10) + ... + (~r0 << 70), ecc[i] = bits 8i .. 8i + 7 of N. An erased sector
// therefore has all-0xFF parity.
#pragma once

#include <array>

#include "hostif/types.h"

namespace sony_rs {

inline constexpr u32 kDataBytes = 512;
inline constexpr u32 kCodeBytes = 10;
// g0 .. g7 of the monic generator.
inline constexpr std::array<u16, 8> kGenerator = {0x344, 0x24B, 0x03A, 0x3A0,
                                                  0x297, 0x143, 0x033, 0x1FE};

// The register r0 .. r7 after the symbols (each below 1024), from zero.
std::array<u16, 8> Encode(const u16* symbols, u32 n);

// The ten parity bytes of `len` (at most 512) bytes of `data`. Fewer than 512 bytes are the
// last message symbols after leading zero symbols (0xFF bytes), which change nothing: the code
// word of a short block, such as the table pages' marker bytes.
void CalculateECC(u8* ecc, const u8* data, u32 len);

}  // namespace sony_rs
