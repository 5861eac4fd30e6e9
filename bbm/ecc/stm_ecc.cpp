#include "bbm/ecc/stm_ecc.h"

#include <bit>

namespace ecc {

namespace {

// The line parities: bit k of the result is LP(k), over `size` bytes (address bits log2(size)).
u32 LineParities(const u8* data, u32 size, u8* all) {
  u32 odd_count = 0;  // bytes of odd parity
  u32 odd_index = 0;  // XOR of their indexes
  u8 f = 0;
  for (u32 i = 0; i < size; ++i) {
    f ^= data[i];
    if (std::popcount(static_cast<u32>(data[i])) & 1u) {
      ++odd_count;
      odd_index ^= i;
    }
  }
  *all = f;
  const u32 bits = static_cast<u32>(std::countr_zero(size));
  u32 lp = 0;
  for (u32 n = 0; n < bits; ++n) {
    const u32 set = (odd_index >> n) & 1u;     // P(bytes with bit n set)
    const u32 clear = (odd_count & 1u) ^ set;  // P(bytes with bit n clear)
    lp |= clear << (2 * n) | set << (2 * n + 1);
  }
  return lp;
}

u32 Parity(u32 v) { return static_cast<u32>(std::popcount(v)) & 1u; }

}  // namespace

void StmEccGen(const u8* data, u8* ecc, u32 size) {
  ecc[0] = ecc[1] = ecc[2] = 0;
  if (size != 128 && size != 256 && size != 512) return;
  u8 f = 0;
  const u32 lp = LineParities(data, size, &f);
  const auto b = [&](u32 k) { return (lp >> k) & 1u; };
  ecc[0] = static_cast<u8>(b(7) << 7 | b(6) << 6 | b(5) << 5 | b(4) << 4 | b(2) << 3 | b(3) << 2 |
                           b(0) << 1 | b(1));
  ecc[1] = static_cast<u8>((lp >> 8) & 0xFFu);
  const u32 cp = Parity(f & 0x55u) | Parity(f & 0xAAu) << 1 | Parity(f & 0x33u) << 2 |
                 Parity(f & 0xCCu) << 3 | Parity(f & 0x0Fu) << 4 | Parity(f & 0xF0u) << 5;
  ecc[2] = static_cast<u8>(cp << 2 | b(17) << 1 | b(16));
}

u8 StmAfmLp1617(const u8* data) {
  u8 f = 0;
  const u32 lp = LineParities(data, 512, &f);
  return static_cast<u8>((lp >> 16) & 3u);
}

}  // namespace ecc
