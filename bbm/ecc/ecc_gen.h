// Hamming codes of page data for the spare area.
//
// Many product formats keep a 3-byte Hamming code of every 512 bytes of page data in the spare
// area (one-bit correction, two-bit detection); image files usually arrive without it, so the
// schemes compute it while programming. The code consists of line parities LP00..LP17 over the
// byte index (LP(2k): parity of the bytes whose index has bit k clear, LP(2k+1): bit k set) and
// column parities CP0..CP5 over the bit position in the byte (CP0: bits 0,2,4,6; CP1: 1,3,5,7;
// CP2: 0,1,4,5; CP3: 2,3,6,7; CP4: 0-3; CP5: 4-7 of the XOR of all bytes).
//
// 512-byte layout (bit 7 first):   byte 0 = LP07..LP00, byte 1 = LP15..LP08,
//                                  byte 2 = CP5 CP4 CP3 CP2 CP1 CP0 LP17 LP16.
// Stored complemented, erased data (all 0xFF) gives FF FF FF.
//
// None of these functions keeps state, except that EccGen3 and make_ecc_512 deliver their result
// in the shared ecc_gen (callers copy it at once).
#pragma once

#include "hostif/types.h"

// Result of EccGen3 and make_ecc_512; overwritten by each call.
extern u8 ecc_gen[3];

// The 512-byte code of data into ecc_gen, each byte complemented when `invert` is true. The
// result carries no meaning (always 0).
int EccGen3(const u8* data, bool invert);

// The 512-byte code of data, complemented, into out[0..2].
void EccGen_S(const u8* data, u8* out);

// The 512-byte code, not complemented, into ecc_gen, with byte 0's low half rearranged: bit 3 =
// LP02, bit 2 = LP03, bit 1 = LP00, bit 0 = LP01. The result carries no meaning (always 0).
int make_ecc_512(const u8* data);

// Splits 256 bus words (512 bytes) into two 256-byte streams: for word i, taken from its two bytes
// in memory order as w = byte0 + 256 * byte1, first[i] holds the odd bits of w (bit j = bit 2j+1)
// and second[i] the even bits (bit j = bit 2j). On a 16-bit bus this separates the data lines
// D1, D3, ... from D0, D2, ... Only the bytes of `words` are read, in memory order.
void stream_split(const u16* words, u8* first, u8* second);

// The 16-byte spare image of two 256-byte streams: bytes 0-7, 14 and 15 are 0xFF; bytes 8-13
// interleave the (not complemented) 256-byte codes of s1 (A) and s2 (B), each pair A over B:
//   8: A.LP08 B.LP08 A.LP06 B.LP06 A.LP04 B.LP04 A.LP02 B.LP02
//   9: A.LP00 B.LP00 A.CP4  B.CP4  A.CP2  B.CP2  A.CP0  B.CP0
//  10: A.LP03 B.LP03 A.LP01 B.LP01 A.CP5  B.CP5  A.CP3  B.CP3
//  11: A.CP1  B.CP1  A.LP14 B.LP14 A.LP12 B.LP12 A.LP10 B.LP10
//  12: 0      0      0      0      A.LP15 B.LP15 A.LP13 B.LP13
//  13: A.LP11 B.LP11 A.LP09 B.LP09 A.LP07 B.LP07 A.LP05 B.LP05
void yaffs_ECCCalculate(const u8* s1, const u8* s2, u8* out);

// stream_split of 256 bus words, then yaffs_ECCCalculate of the two streams into out[0..15].
void EccGen_IMI6B(const u16* words, u8* out);
