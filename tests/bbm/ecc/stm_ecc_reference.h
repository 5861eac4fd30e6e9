// A reference of the ZIMG pages' Hamming code for the tests, sharing no code with the module's.
#pragma once

#include <array>
#include <vector>

#include "hostif/types.h"

namespace stm_ref {

// The 22-bit code of a 512-byte block written out from its definition, every parity the XOR
// over its own set of bits: the three code bytes and the line-parity byte.
inline std::array<u8, 4> Code(const std::vector<u8>& d) {
  u32 lp[18] = {};
  u32 col[8] = {};  // parity of bit k over all bytes
  for (u32 i = 0; i < d.size(); ++i)
    for (u32 k = 0; k < 8; ++k) {
      const u32 bit = (d[i] >> k) & 1u;
      col[k] ^= bit;
      for (u32 n = 0; n < 9; ++n) lp[2 * n + ((i >> n) & 1u)] ^= bit;
    }
  const auto cp = [&](u32 mask) {
    u32 p = 0;
    for (u32 k = 0; k < 8; ++k)
      if (mask >> k & 1u) p ^= col[k];
    return p;
  };
  std::array<u8, 4> e{};
  e[0] = static_cast<u8>(lp[7] << 7 | lp[6] << 6 | lp[5] << 5 | lp[4] << 4 | lp[2] << 3 |
                         lp[3] << 2 | lp[0] << 1 | lp[1]);
  for (u32 k = 0; k < 8; ++k) e[1] |= static_cast<u8>(lp[8 + k] << k);
  e[2] = static_cast<u8>(cp(0xF0) << 7 | cp(0x0F) << 6 | cp(0xCC) << 5 | cp(0x33) << 4 |
                         cp(0xAA) << 3 | cp(0x55) << 2 | lp[17] << 1 | lp[16]);
  e[3] = static_cast<u8>(lp[17] << 1 | lp[16]);
  return e;
}

}  // namespace stm_ref
