// Reference of the two Hamming codes of the flash table pages, sharing no code with the
// module's: every line and column parity taken bit by bit from its definition, packed as the
// Xilinx and the MPC8313 controllers keep them.
#pragma once

#include <vector>

#include "hostif/types.h"

namespace flashbbt_ref {

using Bytes = std::vector<u8>;

// Parity of P(i) over the bytes whose index has bit k equal to `set` (lines), or of the bits j
// whose number has bit k equal to `set` over all bytes (columns).
inline u32 Line(const u8* d, u32 k, bool set) {
  u32 p = 0;
  for (u32 i = 0; i < 512; ++i)
    if (((i >> k) & 1u) == set)
      for (u32 j = 0; j < 8; ++j) p ^= (d[i] >> j) & 1u;
  return p;
}
inline u32 Column(const u8* d, u32 k, bool set) {
  u32 p = 0;
  for (u32 i = 0; i < 512; ++i)
    for (u32 j = 0; j < 8; ++j)
      if (((j >> k) & 1u) == set) p ^= (d[i] >> j) & 1u;
  return p;
}
inline Bytes Le3(u32 v) {
  return {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16)};
}

inline Bytes Xil(const u8* d) {
  u32 v = 0, ones = 0;
  for (u32 k = 0; k < 3; ++k) v |= Column(d, k, false) << k | Column(d, k, true) << (12 + k);
  for (u32 k = 0; k < 9; ++k) v |= Line(d, k, false) << (3 + k) | Line(d, k, true) << (15 + k);
  for (u32 i = 0; i < 512; ++i) ones += static_cast<u32>(__builtin_popcount(d[i]));
  return Le3(ones % 2 == 0 ? ~v : v);
}
inline Bytes Mpc(const u8* d) {
  u32 v = 0;
  for (u32 k = 0; k < 9; ++k) v |= Line(d, k, false) << (2 * k) | Line(d, k, true) << (2 * k + 1);
  for (u32 k = 0; k < 3; ++k)
    v |= Column(d, k, false) << (18 + 2 * k) | Column(d, k, true) << (19 + 2 * k);
  return Le3(~v);
}

}  // namespace flashbbt_ref
