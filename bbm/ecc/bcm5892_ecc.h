// The 24-bit software Hamming code of the BCM5892 NAND driver (NANDCalcSwEcc).
//
// R starts at 0. Each byte d at index i (only the low 9 bits of i count), with d0..d7 its bits
// and P the XOR of all eight, XORs into R: bit 0 d1^d3^d5^d7, bit 1 d2^d3^d6^d7, bit 2
// d4^d5^d6^d7, bits 3-11 P AND bit (n - 3) of i, bit 12 d0^d2^d4^d6, bit 13 d0^d1^d4^d5, bit 14
// d0^d1^d2^d3, bits 15-23 P AND NOT bit (n - 15) of i. Bits 24-31 stay 0. A byte 0xFF changes
// nothing, so erased data gives 0.
//
// Example: 512 bytes 0xFF but 0xFE in the first gives R = 0xFFF000.
#pragma once

#include "hostif/types.h"

// The code of the `count` bytes at `data`.
u32 NANDCalcSwEcc(const u8* data, u32 count);
