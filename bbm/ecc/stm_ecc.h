// The 22-bit Hamming code of the ZIMG table and head pages (no inversion) and its line-parity
// byte. With L the byte index in the block and P() the parity of a set of bytes:
//   LP(2n) = P(bytes with bit n of L clear), LP(2n + 1) = P(bytes with bit n of L set);
//   from F = XOR of all bytes: CP0 = parity(F & 0x55), CP1 (0xAA), CP2 (0x33), CP3 (0xCC),
//   CP4 (0x0F), CP5 (0xF0).
//   ecc[0] = LP7 LP6 LP5 LP4 LP2 LP3 LP0 LP1 (bit 7 to bit 0)
//   ecc[1] = LP15 .. LP8
//   ecc[2] = CP5 CP4 CP3 CP2 CP1 CP0 LP17 LP16
// Blocks of 512 bytes give LP0-LP17; 256 bytes LP0-LP15 and 128 bytes LP0-LP13 (the missing
// line parities 0). A 512-byte block of zeros with byte 0 = 0x01 gives 5A 55 55 and the
// line-parity byte 01; all 0x00 or all 0xFF give 00 00 00 and 00.
#pragma once

#include "hostif/types.h"

namespace ecc {

// The 3 code bytes of the `size` bytes at data (128, 256 or 512; any other size gives 00 00 00).
void StmEccGen(const u8* data, u8* ecc, u32 size);
// LP16 in bit 0 and LP17 in bit 1 of a 512-byte block; bits 2 to 7 zero.
u8 StmAfmLp1617(const u8* data);

}  // namespace ecc
