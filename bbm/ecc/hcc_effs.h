// The two codes of the HCC EFFS bad-block table page.
//
// Checksum: a reflected 32-bit CRC of the polynomial x^32 + x^16 + x^12 + x^5 + 1 (0x84088000
// in the reflected register), register from 1, bits of each byte least significant first, no
// final inversion.
//
// Position code: over whole 4-byte groups, bit k of the input (8 x byte offset + bit number,
// bit 0 least significant) contributes 0xFFFF x (k + 1) modulo 2^32 to an XOR accumulator; for
// k below 65536 that is the bit number in the upper half and its complement in the lower.
#pragma once

#include "hostif/types.h"

namespace hcc_effs {

inline constexpr u32 kCrcInit = 1;
inline constexpr u32 kCrcPoly = 0x84088000u;

// One byte step of the checksum register.
u32 CrcStep(u32 crc, u8 byte);
// The checksum of `len` bytes from kCrcInit; 1 for a null buffer or a length of 0.
u32 Crc(const u8* data, u32 len);
// The position code of the len / 4 whole groups of `data` (a remainder is ignored); 0 for a
// null buffer.
u32 PositionCode(const u8* data, u32 len);

}  // namespace hcc_effs
