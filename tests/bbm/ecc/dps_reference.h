// The DPS sector code by its definition, bit by bit: for each set data bit, the row parities of
// its word index and the column parities of its bit position; the result complemented.
#pragma once

#include <vector>

#include "hostif/types.h"

namespace dps_ref {

inline u32 SectorCode(const std::vector<u16>& w) {
  u32 code = 0;
  for (u32 m = 0; m < 256; ++m)
    for (u32 p = 0; p < 16; ++p) {
      if (!((w[m] >> p) & 1)) continue;
      for (u32 i = 0; i < 8; ++i) code ^= 1u << (2 * i + ((m >> i) & 1));
      for (u32 j = 0; j < 4; ++j) code ^= 1u << (16 + 2 * j + ((p >> j) & 1));
    }
  return ~code & 0xFFFFFF;
}

// The code of a 512-byte sector read as 256 little-endian words.
inline u32 SectorCodeOfBytes(const u8* sector) {
  std::vector<u16> w(256);
  for (u32 m = 0; m < 256; ++m) w[m] = static_cast<u16>(sector[2 * m] | sector[2 * m + 1] << 8);
  return SectorCode(w);
}

}  // namespace dps_ref
