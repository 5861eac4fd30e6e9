// The 6-byte code the Monahans NAND controller keeps for every 512 bytes of page data.
//
// The 512 bytes are read as 256 words of 16 bits (bus word size 1: word m = data[2m] +
// 256 * data[2m+1], the bytes as an 8-bit device delivers them; size 2: word m = 256 * data[2m]
// + data[2m+1], the bus word as image memory holds it). Each word carries eight 2-bit symbols
// (symbol j = bits 2j and 2j+1), symbol (m, j) having the 11-bit index I = 8m + j. For each index
// bit t (0 to 10), A_t is the XOR of the symbols whose index has bit t clear and B_t of those
// with it set. The 48-bit value holds A_t in bits 2t, 2t+1 and B_t in bits 22+2t, 23+2t (bits
// 44-47 are 0) and is stored little-endian.
//
// Example: 512 zero bytes but 0x01 at data[0] (size 1): symbol 0 alone is 1, every A_t is 1,
// so the value is 0x055555 and the code 55 55 15 00 00 00. All zeros and all 0xFF give zeros.
#pragma once

#include "hostif/types.h"

// The code of the 512 bytes at `data` into code[0..5]; `wordSize` is the bus word size, 1 or 2
// (any other value reads the words as size 1 does).
void ECC_Monahans_6BYTE(const u8* data, u8* code, u8 wordSize);
