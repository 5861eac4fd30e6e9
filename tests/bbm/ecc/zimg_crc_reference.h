// A reference of the ZIMG head CRC for the tests, sharing no code with the module's.
#pragma once

#include <vector>

#include "hostif/types.h"

namespace zimg_ref {

// The step written out from its definition: eight left-shift steps of the low byte moved to the
// top, then XOR with the register shifted right by 8.
inline u32 Step(u32 x) {
  u32 r = (x & 0xFFu) << 24;
  for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
  return r ^ (x >> 8);
}

inline u32 HeadCrc(const std::vector<u32>& w) {
  u32 c = ~w[0];
  for (std::size_t k = 1; k < w.size(); ++k) c = Step(Step(Step(Step(c)))) ^ w[k];
  return ~c;
}

}  // namespace zimg_ref
