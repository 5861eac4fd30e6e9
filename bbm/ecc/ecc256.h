// The 3-byte ECC-256 code of the Segger storage layer: a Hamming-type code of 22 parity bits
// over one 256-byte unit (single-bit correction).
//
// The unit is read as 64 big-endian 32-bit words W[0..63]. X is the XOR of all words, R bit k
// (k = 0..5) the parity of the XOR of the words whose index has bit k set. Column parities c0..c4
// are the parities of X under the masks AAAAAAAA, CCCCCCCC, F0F0F0F0, FF00FF00, FFFF0000, T the
// parity of all data bits. c0, c1, c2 sit at bits 19, 21, 23, c3, c4 at bits 1, 3, R0..R5 at bits
// 5, 7, .., 15; each even bit just below one of them is that bit XOR T (the complementary set);
// bits 16, 17 are 0. All 22 bits are inverted (XOR 0x00FCFFFF): erased and all-zero units give
// 0x00FCFFFF, stored as FF FF FF.
#pragma once

#include "hostif/types.h"

// The code word of the 256 bytes at unit (low 24 bits).
u32 Ecc256Calc(const u8* unit);

// The code word from column parity word X and the six row parity bits R.
u32 Ecc256ParityToEcc(u32 columnParity, u32 rowParity);

// Lays the code word down at p: bits 8..15, bits 0..7, then bits 16..23 with bits 0 and 1 set.
void Ecc256Store(u8* p, u32 ecc);
