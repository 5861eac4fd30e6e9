// The Atmel-style 256-byte Hamming code from its parities taken one by one from the data bits,
// for the tests. Plain on purpose; shares no code with the module's codec.
#pragma once

#include <utility>
#include <vector>

#include "hostif/types.h"

namespace atmel_ref {

// Parity of the data bits whose byte index (line) or bit number (column) has bit b equal to v.
inline u32 LineParity(const u8* d, int b, u32 v) {
  u32 p = 0;
  for (u32 i = 0; i < 256; ++i)
    if (((i >> b) & 1u) == v)
      for (int k = 0; k < 8; ++k) p ^= (d[i] >> k) & 1u;
  return p;
}
inline u32 ColumnParity(const u8* d, int b, u32 v) {
  u32 p = 0;
  for (u32 i = 0; i < 256; ++i)
    for (u32 k = 0; k < 8; ++k)
      if (((k >> b) & 1u) == v) p ^= (d[i] >> k) & 1u;
  return p;
}

// The code as the parities LP(b, 1) LP(b, 0) and CP(b, 1) CP(b, 0), complemented.
inline std::vector<u8> Code(const u8* d) {
  u32 c0 = 0, c1 = 0, c2 = 0;
  for (int b = 7; b >= 4; --b) c0 = c0 << 2 | LineParity(d, b, 1) << 1 | LineParity(d, b, 0);
  for (int b = 3; b >= 0; --b) c1 = c1 << 2 | LineParity(d, b, 1) << 1 | LineParity(d, b, 0);
  for (int b = 2; b >= 0; --b) c2 = c2 << 2 | ColumnParity(d, b, 1) << 1 | ColumnParity(d, b, 0);
  return {static_cast<u8>(~c0), static_cast<u8>(~c1), static_cast<u8>(~(c2 << 2))};
}

// The Monahans pair of codes over 512 bytes: each 256-byte half with its byte pairs exchanged.
inline std::vector<u8> Pair(const u8* d) {
  std::vector<u8> out;
  for (u32 h = 0; h < 2; ++h) {
    std::vector<u8> half(d + 256 * h, d + 256 * (h + 1));
    for (u32 i = 0; i < 256; i += 2) std::swap(half[i], half[i + 1]);
    const std::vector<u8> c = Code(half.data());
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

}  // namespace atmel_ref
