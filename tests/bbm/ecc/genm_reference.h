// The 16-bit-word sector code of the XSR control pages from its parity definition, bit by bit:
// bit a = 16n + p of the 256 big-endian words; E bit 2m + 1 / 2m the parity of the bits whose
// word index has bit m set (and that parity XOR the whole parity), bits 17 + 2m / 16 + 2m the
// same over the bit position p; the code is E complemented, low byte first.
#pragma once

#include <vector>

#include "hostif/types.h"

namespace ecc_ref {

inline std::vector<u8> genm_code(const u8* s) {
  u32 all = 0, q[8] = {}, r[4] = {};
  for (u32 n = 0; n < 256; ++n) {
    const u32 w = u32{s[2 * n]} << 8 | s[2 * n + 1];
    for (u32 p = 0; p < 16; ++p) {
      const u32 bit = (w >> p) & 1;
      all ^= bit;
      for (u32 m = 0; m < 8; ++m) q[m] ^= ((n >> m) & 1) & bit;
      for (u32 m = 0; m < 4; ++m) r[m] ^= ((p >> m) & 1) & bit;
    }
  }
  u32 e = 0;
  for (u32 m = 0; m < 8; ++m) e |= q[m] << (2 * m + 1) | (q[m] ^ all) << (2 * m);
  for (u32 m = 0; m < 4; ++m) e |= r[m] << (17 + 2 * m) | (r[m] ^ all) << (16 + 2 * m);
  e ^= 0xFFFFFF;
  return {static_cast<u8>(e), static_cast<u8>(e >> 8), static_cast<u8>(e >> 16)};
}

}  // namespace ecc_ref
