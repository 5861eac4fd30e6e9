// The Atmel-style Hamming code over 256 bytes, and the pair of them that the Monahans relocation
// page with Atmel ECC carries for every 512 bytes.
//
// Compute256: C is the XOR of the 256 bytes. For every byte index i whose byte has an odd number
// of one bits, oddLine ^= i and evenLine ^= 255 - i; for every set bit k of C, oddCol ^= k and
// evenCol ^= 7 - k (all start at 0). code[0] holds bits 7..4 of the line values as pairs
// (oddLine bit, evenLine bit) from the most significant bit down, code[1] bits 3..0 likewise,
// code[2] bits 2..0 of the column values likewise in its bits 7..2 (bits 1 and 0 are 0); each
// byte is complemented. 256 zero bytes or 256 bytes 0xFF give FF FF FF.
//
// ECC_Monahans_2_3BByte: for half h of 512 bytes, the 256 bytes with the two bytes of every pair
// exchanged, Compute256 into out[3h .. 3h + 2]. The 512 bytes "abc" and 509 zero bytes give
// FF FC C3 FF FF FF.
#pragma once

#include "hostif/types.h"

// The 3-byte code of the 256 bytes at `data` into code[0..2].
void Compute256(const u8* data, u8* code);
// The two 3-byte codes of the 512 bytes at `data` into out[0..5].
void ECC_Monahans_2_3BByte(const u8* data, u8* out);
