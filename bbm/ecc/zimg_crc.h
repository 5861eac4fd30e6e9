// The CRC of a ZIMG block head, computed over 32-bit words taken as numbers (not as stored
// bytes): c = NOT w[0]; for each further word c = T(T(T(T(c)))) XOR w[k]; the result is NOT c,
// where T(x) = tab[x AND 0xFF] XOR (x >> 8) and tab[i] is the remainder of i << 24 by the
// polynomial 0x04C11DB7 after eight left shifts (the most-significant-first CRC-32 table). The
// table of the left-shifting CRC with a right-shifting step: not a standard CRC-32.
//
// 32767 zero words give 0xEF433FF2; a first word 1 and 32766 zero words give 0x6EC7E792.
#pragma once

#include "hostif/types.h"

namespace ecc {

// The head CRC of `count` words (0 words: 0xFFFFFFFF complemented twice, i.e. 0).
u32 ZimgHeadCrc(const u32* words, u32 count);

}  // namespace ecc
