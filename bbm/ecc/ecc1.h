// The 16-bit single-bit-correcting code of the top-block two-copy bad-block tables, one code per
// 256-byte chunk. Data bit i = 8 * byte offset + bit number (bit 0 = least significant bit).
// Code bit k (k = 0..10) is the XOR of the data bits whose index has bit k set; bit 12 the XOR
// of the bits with an even index, bit 13 of the bits whose index has bit 1 clear; bits 11 and 14
// are 0; bit 15 is the XOR of code bits 1 to 10 and 13. No bit is inverted, so an all-0xFF chunk
// has the code 0x0000. A flipped data bit i changes bits 0-10 by i, which locates it.
#pragma once

#include "hostif/types.h"

// The code of the 256 bytes at `chunk`.
u16 NandEcc1Chunk(const u8* chunk);
// One code per 256 bytes of `data` into code[0 .. len / 256 - 1]; `len` is a multiple of 256
// (a remainder is not coded).
void NAND_m_Ecc1Calculate(const u8* data, u16* code, u32 len);
