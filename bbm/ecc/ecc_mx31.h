// Hamming codes of the i.MX31-style NAND flash controller, which stores each page as sectors of
// 512 data bytes and 16 spare bytes and keeps in the sector's spare bytes a 24-bit code of the
// data and a 10-bit code of the first three spare bytes.
//
// Both codes are built from line parities over the byte index (LP(2k): parity of the bytes whose
// index has bit k clear, LP(2k+1): bit k set) and column parities CP0..CP5 over the bit position
// (CP0: bits 0,2,4,6; CP1: 1,3,5,7; CP2: 0,1,4,5; CP3: 2,3,6,7; CP4: 0-3; CP5: 4-7), each starting
// at 1, so erased data gives all ones:
//
//   data code (512 bytes):  bits 0-15 LP2..LP17, bits 16-21 CP0..CP5, bit 22 LP0, bit 23 LP1
//   spare code (3 bytes):   bits 0-1 LP2, LP3,  bits 2-7 CP0..CP5,   bit 8 LP0,  bit 9 LP1
//
// Worked values: 512 bytes of 0xFF give 0xFFFFFF; with byte 0 = 0xFE, 0xAAAAAA; with byte 511 =
// 0x7F, 0x555555. Spare bytes FF FF FF give 0x3FF; FE FF FF give 0x2AA. The controller keeps each
// code least significant byte first.
#pragma once

#include "hostif/types.h"

// out[0..7] = bits 0..7 of `byte`, out[8] = the exclusive or of the eight bits.
void parity_code(u8 byte, u32* out);

// The 24-bit data code of the 512 bytes at `sector`.
u32 make_ecc_512byte(const u8* sector);

// The 10-bit code of the three spare bytes at `spare`.
u32 make_ecc_3byte(const u8* spare);
