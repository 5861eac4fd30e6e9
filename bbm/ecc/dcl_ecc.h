// The 32-bit Hamming code of the Datalight flash manager over a run of bytes: SmartMedia column
// parities and the line parities of the byte index.
//
// T[v] (the column-parity table) holds for a byte v: bit 0 the parity of bits 0, 2, 4, 6; bit 1
// of bits 1, 3, 5, 7; bit 2 of bits 0, 1, 4, 5; bit 3 of bits 2, 3, 6, 7; bit 4 of bits 0-3;
// bit 5 of bits 4-7; bit 6 of all eight (1 = an odd number of ones); bit 7 is 0. With C = 0xFF
// and A = B = all ones, each byte d at index i does C ^= T[d] and, when T[d] has bit 6, A ^= i
// and B ^= ~i. The code is (X << 6) | (C & 0x3F), kept to 32 bits, where X interleaves the low
// 16 bits of A and B (bit k of A at bit 2k+1, bit k of B at bit 2k). For a 512-byte sector only
// the low 24 bits carry the code.
//
// Example: any run of 0xFF bytes gives 0xFFFFFFFF.
#pragma once

#include "hostif/types.h"

// The code of the `count` bytes at `data`.
u32 DclEccGenerate(const u8* data, u32 count);
