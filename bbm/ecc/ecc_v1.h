// ComputeECC_V1: a 24-bit Hamming code of 512 bytes, stored in four bytes.
//
// C is the XOR of the 512 bytes and r_i the parity of byte i. The even parities E and the odd
// parities O (12 bits each): bits 0-2 of E are the parities of C & 0x55, C & 0x33 and C & 0x0F,
// those of O of C & 0xAA, C & 0xCC and C & 0xF0; for k = 0 .. 8, bit k + 3 of E is the XOR of
// the r_i whose index has bit k clear, of O the XOR of those with bit k set. The code is
// complemented: byte 0 = 0xF0 | ~O bits 8-11, byte 1 = ~O bits 0-7, byte 2 = 0xF0 | ~E bits
// 8-11, byte 3 = ~E bits 0-7. 512 bytes of 0xFF give FF FF FF FF; 0xFE in byte 0 FF FF F0 00.
#pragma once

#include "hostif/types.h"

namespace bbm::ecc {

// The code of the 512 bytes at data + offset into code[0..3].
void ComputeEccV1(const u8* data, u8* code, int offset);

}  // namespace bbm::ecc
