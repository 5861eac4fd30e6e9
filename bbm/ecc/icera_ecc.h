// The checksum of the ICERA boot header and the 2-byte code of each 528-byte page fragment.
//
// CalculateChecksumI4: a 32-bit sum over groups of four bytes b0 b1 b2 b3 (len / 4 of them, a
// remainder ignored) of b0 * 256 + b1 * 65536 + b2 (b3 does not count), folded while it has bits
// above bit 15 by sum = (sum & 0xFFFF) | (sum >> 16) (an OR, not an addition), then
// complemented. Example: four groups 01 02 03 04 sum to 0x08040C, fold to 0x040C and give
// 0xFFFFFBF3 (stored little-endian F3 FB FF FF).
//
// mphalnand_ECCCalculate: over `len` bytes, x = the XOR of the bytes of its whole 32-bit words
// (bits x0 to x7) and row = the XOR of the indexes of the bytes with an odd number of one bits;
// the code is e0 | e1 << 1 | e2 << 2 | e3 << 3 | row << 4 with e0 = x0^x1^x5^x6^x7,
// e1 = x1^x3^x4^x7, e2 = x0^x1^x2^x4^x6 and e3 = x0^x2^x3^x5 (14 bits for a 528-byte fragment).
#pragma once

#include "hostif/types.h"

u32 CalculateChecksumI4(const u8* buf, int len);
u32 mphalnand_ECCCalculate(const u8* buf, u32 len);
