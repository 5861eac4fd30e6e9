// The 3-byte Hamming code of a 512-byte sector read as 256 big-endian 16-bit words, as the XSR
// control pages of 1024-word pages carry it.
//
// Word n is u[n] = byte[2n] x 256 + byte[2n + 1]; bit a = 16n + p is bit p of u[n] (p = 0 the
// least significant). With P the parity of all bits, Q_m (m = 0 to 7) the parity of the bits whose
// word index has bit m set and R_m (m = 0 to 3) that of the bits whose position p has bit m set,
// the 24-bit value E has bit 2m + 1 = Q_m, bit 2m = Q_m ^ P, bit 17 + 2m = R_m and bit 16 + 2m =
// R_m ^ P; the code is E complemented: code[0] its bits 0 to 7, code[1] bits 8 to 15, code[2]
// bits 16 to 23. All-0x00 and all-0xFF sectors give FF FF FF.
#pragma once

#include "hostif/types.h"

// The code of the 512 bytes at `sector` into code[0..2].
void ECC_GenM(u8* code, const u8* sector);
