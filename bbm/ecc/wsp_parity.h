// The 22-bit parity of the WSP table pages, per 256-byte chunk.
//
// Data bit number x = 8 x byte + bit (bit 0 least significant) runs over 0..2047. For i = 0
// to 10, E1 bit i is the parity of the chunk's bits whose number has bit i set and E0 bit i the
// parity of those whose number has it clear; bits 11-15 are 0 and nothing is inverted. The four
// bytes are E1 low, E1 high, E0 low, E0 high. All-zero and all-0xFF chunks give 00 00 00 00; a
// single 0x01 in byte 0 gives 00 00 FF 07, a single 0x80 in byte 255 gives FF 07 00 00.
#pragma once

#include "hostif/types.h"

namespace bbm::ecc {

inline constexpr u32 kWspChunkBytes = 256;

// The code of the 256 bytes at `chunk` into out[0..3]. Keeps no state.
void WspChunkParity(const u8* chunk, u8* out);

}  // namespace bbm::ecc
