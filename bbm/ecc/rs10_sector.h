// The sector code of the 528-byte sectors of the RBALGE14 format (512 data bytes followed by 16
// spare bytes): Reed-Solomon over GF(2^10) with x^10 + x^3 + 1, eight parity symbols (four
// correctable), generator g(x) = (x - alpha)(x - alpha^2) ... (x - alpha^8), alpha = x.
//
// The message is 518 symbols, one per byte (values 0 to 255): the 512 data bytes followed by
// spare bytes 0 to 5, taken two at a time with the bytes of each pair exchanged (byte 1, byte 0,
// byte 3, byte 2, ...). The parity symbols P[0..7], highest coefficient first, are written as 80
// bits (each symbol most significant bit first), cut into five 16-bit words, each stored low
// byte first in the code bytes 0 to 9 (spare bytes 6 to 15 of the sector).
//
// Worked values: 512 zero bytes with six 0xFF spare bytes give 83 5D 1B FB F9 E3 C5 0A D1 CA;
// 512 bytes 0xFF with six 0xFF spare bytes give 56 05 C9 71 3F 71 03 6B 1D 14.
#pragma once

#include "hostif/types.h"

namespace rs10_sector {

inline constexpr u32 kDataBytes = 512;
inline constexpr u32 kSpareBytes = 6;  // spare bytes the code covers
inline constexpr u32 kCodeBytes = 10;

// The ten code bytes of the sector whose data bytes are `data` and whose first six spare bytes
// are `spare`, into code[0..9].
void SectorCode(const u8* data, const u8* spare, u8* code);

}  // namespace rs10_sector
