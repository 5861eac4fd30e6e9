// The CRC byte and code word of the Lexmark replacement table pages.
//
// Over 512 bytes d[0..511] in the order given (the table pages feed them in groups of four with
// each group reversed):
//   crc:  the low byte of the CRC-16 with the reflected CCITT polynomial 0x8408, initial value
//         0xFFFF, no final inversion (the CRC-16/MCRF4XX parameters: "123456789" gives 0x6F91).
//   code: p(v) the parity of byte v, X the XOR of all bytes, P the XOR of all p; Ek (k = 0..8)
//         the XOR of p over the bytes whose index has bit k clear, Ok = Ek ^ P; the column
//         parities of X: C0 bits 0,2,4,6; C1 bits 1,3,5,7; C2 bits 0,1,4,5; C3 bits 2,3,6,7;
//         C4 bits 0-3; C5 bits 4-7. Bits 27..19 = E8..E0, 18 = C4, 17 = C2, 16 = C0, 11..3 =
//         O8..O0, 2 = C5, 1 = C3, 0 = C1; the other bits 0. Nothing is inverted.
// 512 bytes of 0xFF give crc 0x96 and code 0; 512 zero bytes crc 0x68 and code 0.
#pragma once

#include <cstddef>

#include "hostif/types.h"

// The CRC-16/MCRF4XX register after `len` bytes, from `crc`.
u16 Crc16Mcrf4xx(const u8* data, std::size_t len, u16 crc = 0xFFFF);

// The code word and the CRC byte of the 512 bytes at `data`.
void GenerateECCandCRC_512(const u8* data, u32* code, u8* crc);
