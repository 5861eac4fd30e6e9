// The BCM5892 driver's 24-bit Hamming code from its table of XORs taken bit by bit, for the
// tests. Plain on purpose; shares no code with the module's codec.
#pragma once

#include "hostif/types.h"

namespace bcm_ref {

inline u32 Bit(u32 v, int k) { return (v >> k) & 1u; }

// The definition row by row.
inline u32 Code(const u8* d, u32 n) {
  u32 r = 0;
  for (u32 i = 0; i < n; ++i) {
    const u32 v = d[i];
    u32 p = 0;
    for (int k = 0; k < 8; ++k) p ^= Bit(v, k);
    r ^= (Bit(v, 1) ^ Bit(v, 3) ^ Bit(v, 5) ^ Bit(v, 7)) << 0;
    r ^= (Bit(v, 2) ^ Bit(v, 3) ^ Bit(v, 6) ^ Bit(v, 7)) << 1;
    r ^= (Bit(v, 4) ^ Bit(v, 5) ^ Bit(v, 6) ^ Bit(v, 7)) << 2;
    for (int b = 3; b <= 11; ++b) r ^= (p & Bit(i, b - 3)) << b;
    r ^= (Bit(v, 0) ^ Bit(v, 2) ^ Bit(v, 4) ^ Bit(v, 6)) << 12;
    r ^= (Bit(v, 0) ^ Bit(v, 1) ^ Bit(v, 4) ^ Bit(v, 5)) << 13;
    r ^= (Bit(v, 0) ^ Bit(v, 1) ^ Bit(v, 2) ^ Bit(v, 3)) << 14;
    for (int b = 15; b <= 23; ++b) r ^= (p & (Bit(i, b - 15) ^ 1u)) << b;
  }
  return r;
}

}  // namespace bcm_ref
