// The sector code of the i.MX35 NAND flash controller: Reed-Solomon over GF(2^9) with the field
// polynomial x^9 + x^4 + 1 and eight parity symbols (four correctable), generator
// g(x) = (x - alpha)(x - alpha^2) ... (x - alpha^8).
//
// A 528-byte controller chunk holds 519 bytes of data and spare, a 520th byte that the code
// takes as it stands (0xFF in the table pages) and nine code bytes at offsets 519 .. 527. The
// code covers those 520 bytes: each bit inverted, the bytes' bits in order from bit 0 of byte 0,
// cut into 462 nine-bit symbols taken least significant bit first (the last two bits are not
// used); the first symbol is the highest coefficient. The parity register of eight stages
// (stage 7 the highest) is packed stage 7 first, nine bits each, least significant bit first,
// into nine bytes, each inverted. An erased chunk gives nine bytes of 0xFF.
//
// Worked values: 520 zero bytes give 22 96 87 C2 5A 61 92 9D 04; 519 zero bytes and a byte 0xFF
// give 0F BD B0 78 C0 40 41 B5 28.
#pragma once

#include "hostif/types.h"

namespace nfc_rs9 {

inline constexpr u32 kMessageBytes = 520;
inline constexpr u32 kCodeBytes = 9;
inline constexpr u32 kSymbols = 462;

// alpha^i (i taken modulo 511) and the logarithm of v (v from 1 to 511; 0 for v = 0).
u16 Exp(u32 i);
u16 Log(u16 v);
// g_0 .. g_7 of the monic generator (g_8 = 1).
const u16* Generator();

// The eight stages of the register after the 462 message symbols of `message`.
void Parity(const u8* message, u16* stages8);

}  // namespace nfc_rs9

// Packs the 2t parity symbols `parity` (stage 2t - 1 first) into 9t / 4 bytes at `out`, least
// significant bit first, each byte inverted.
void calc_spare(int t, const u16* parity, u8* out);

// The nine code bytes of the 520 bytes at `message` into code[0 .. 8].
void ComputeNFC_ECC_IMX35(const u8* message, u8* code);
