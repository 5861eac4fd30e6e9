// The 24-bit Hamming code of a 512-byte sector as 256 words of 16 bits (the DPS descriptor
// pages). For i = 0..7, bit 2i is the parity of every data bit of the words whose index has bit
// i clear and bit 2i + 1 of those whose index has bit i set; for j = 0..3, bit 16 + 2j is the
// parity of the data bits whose position in their word (0 = least significant) has bit j clear
// and bit 17 + 2j of those with bit j set. The code is the complement of these 24 parities.
//
// Examples: 256 zero words give 0xFFFFFF; a single 1 in bit 0 of word 0 gives 0xAAAAAA.
#pragma once

#include "hostif/types.h"

namespace ecc {

// The code of words[0..255], in the low 24 bits.
u32 make_ecc_256word(const u16* words);

}  // namespace ecc
