// The three-byte Hamming code of a 256- or 512-byte sector with the line parities in the order
// the two-way partition table pages keep them: ecc[0] = ~LP15..~LP8, ecc[1] = ~LP7..~LP0,
// ecc[2] = ~CP5..~CP0 followed by ~LP17 ~LP16 (512 bytes) or 1 1 (256 bytes). Line parity
// LP(2k) covers the bytes whose address has bit k clear, LP(2k + 1) those with it set; the
// column parities are those of bbm/ecc/ecc_gen.h. Every parity is stored inverted, so erased
// and all-zero sectors both give FF FF FF.
#pragma once

#include "hostif/types.h"

// size is 256 or 512; any other size is taken as 256 bytes when below 512, else 512.
void ECC_Talvane_3BYTE(const u8* data, u32 size, u8* ecc);
