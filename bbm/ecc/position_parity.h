// Position-parity Hamming codes of 512-byte chunks that three vendor formats keep in the spare
// area, each with its own bit order. All three are built from the same two quantities: the
// parity of the data bits whose position (an index bit or a bit-in-unit bit) is 1, and of those
// whose position bit is 0.
//
// ECC_Hamming_3BYTE (Motorola table pages): the chunk as 256 16-bit words W[w] (8-bit bus: W =
// d[2w] + 256 d[2w+1]; 16-bit bus: W = 256 d[2w] + d[2w+1]), bit c of W (0 = least
// significant). LPk_e / LPk_o (k = 0..7): XOR of the bits whose w has bit k clear / set; CPk_e /
// CPk_o (k = 0..3) the same over c. Most significant bit first: code[0] = LP3_e LP2_e LP1_e
// LP0_e CP3_e CP2_e CP1_e CP0_e, code[1] the same with the _o values, code[2] = LP7_o LP6_o
// LP5_o LP4_o LP7_e LP6_e LP5_e LP4_e. Nothing is inverted: erased and zero chunks give 00 00 00.
//
// XsrEcc512 (XSR control pages of large pages): every data bit numbered by its byte address a
// (bits a0..a8) and its bit c in the byte (c0..c2); P(X = v) the XOR of the bits whose position
// bit X equals v. Each code byte holds four pairs ~P(X = 1), ~P(X = 0), most significant first:
//   8-bit bus:  code[0] a5 a4 a3 a2, code[1] c0 a8 a7 a6, code[2] a1 a0 c2 c1
//   16-bit bus: code[0] a6 a5 a4 a3, code[1] c1 c0 a8 a7, code[2] a2 a1 a0 c2
// Erased and zero chunks give FF FF FF.
#pragma once

#include "hostif/types.h"

// The Motorola code of the 512 bytes at `data` into code[0..2]; `wordBytes` is 1 or 2.
void ECC_Hamming_3BYTE(const u8* data, u8* code, u8 wordBytes);

// The XSR code of the 512 bytes at `data` into code[0..2]; `wordBytes` is 1 or 2.
void XsrEcc512(const u8* data, u8* code, u32 wordBytes);
