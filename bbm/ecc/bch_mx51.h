// The chunk codes of the i.MX51 NAND flash controller (and the sector code of the paired-skip
// table scheme, on the same t = 8 generator): binary BCH codes over GF(2^13) with the
// field polynomial x^13 + x^4 + x^3 + x + 1, t = 8 (generator of degree 104, the minimal
// polynomials of alpha, alpha^3, ..., alpha^15) for the 538-byte chunks of 4096 + 224 byte
// pages and t = 4 (degree 52) for the 528-byte chunks of 2048 + 64 byte pages.
//
// The message is the chunk's bytes taken as little-endian 16-bit words (data[2h] + 256 data[2h +
// 1]), each word from bit 15 down to bit 0, every bit inverted, the first bit the highest power.
// The parity r(x) is the remainder of m(x) x^P by g(x) (P the degree); the code is the value
// V = ((NOT r) << s) | (2^s - 1) (s = 8 for t = 8, 12 for t = 4) written as little-endian 16-bit
// words, the most significant word first. An erased chunk gives a code of all 0xFF.
//
// Worked values: 524 zero bytes give 34 C6 10 DA 92 29 EC 4C 8F FE A0 EC FF 1D (t = 8); 520 zero
// bytes give FB 9B 27 E6 89 1E FF CF (t = 4).
#pragma once

#include "hostif/types.h"

// The 14-byte code of the 524 bytes at `data` into code[0 .. 13]; code[14] and code[15] are set
// to 0 (the buffer holds 16 bytes).
void ECC_Skip_MX51_14BYTE(const u8* data, u8* code);

// The 8-byte code of the 520 bytes at `data` into code[0 .. 7].
void ECC_Skip_iMX51_8BYTE(const u8* data, u8* code);

// The t = 8 code of a sector of the paired-skip table scheme: the 515 bytes at `data` (512 data
// bytes, then 3 spare bytes; `len` is 515) reordered (the data bytes in exchanged pairs, then
// the spare bytes 2, 1, 0) and read each byte from bit 0 up, the first bit the highest power;
// code byte k (0 .. 12) bit n is the coefficient of x^(8k + n) of the parity, not inverted. An
// all-0xFF sector gives C5 27 B4 B1 FF F9 D5 AA 7B F6 F9 83 43; zeros give zeros.
void Ecc_13B_BCH(const u8* data, u8* code, int len);
