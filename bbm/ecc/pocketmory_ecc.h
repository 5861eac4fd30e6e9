// The 7-byte spare-area code of the Samsung PocketMory file system.
//
// enc_mult maps a byte x linearly to seven bytes m0..m6: the XOR of the rows below for every
// set bit of x.
//
//   bit of x   m0 m1 m2 m3 m4 m5 m6
//   0          E7 B2 86 27 E4 5F E8
//   1          28 D7 8A 68 2C E0 38
//   2          51 AF 14 D0 59 C0 70
//   3          A3 5E 29 A0 B3 80 E0
//   4          A1 0E D5 66 83 5E 28
//   5          A5 AF 2C EA E2 E3 B8
//   6          AC EC DF F2 21 98 98
//   7          BE 6B 39 C3 A7 6E D8
//
// enc_reg runs a 7-byte shift register R0..R6 (all 0 at the start) over the data: for each byte
// d, m = enc_mult(R0 XOR d); R0 = R1^m0, R1 = R2^m1, R2 = R3^m2, R3 = R4^m3, R4 = R5^m4,
// R5 = (R6 & 0xF8)^m5, R6 = m6. The code is R0..R6 (the low 3 bits of R6 carry none).
// enc_mult(0xFF) = 2B B2 2E 82 C5 B4 90; enc_reg of 512 bytes of 0xFF = D7 EC 33 C6 69 53 80.
#pragma once

#include "hostif/types.h"

// The seven bytes of enc_mult(x) into m[0..6].
void enc_mult(u8 x, u8* m);

// The code of `length` bytes at `data` into parity[0..6].
void enc_reg(int length, const u8* data, u8* parity);
