#include "bbm/ecc/dcl_ecc.h"

#include <array>
#include <bit>

namespace {

constexpr u32 Parity(u32 v) { return static_cast<u32>(std::popcount(v) & 1); }

// ECC_CP_TABLE: the column parities of each byte value, with its overall parity in bit 6.
constexpr std::array<u8, 256> kColumnParity = [] {
  std::array<u8, 256> t{};
  for (u32 v = 0; v < 256; ++v)
    t[v] = static_cast<u8>(Parity(v & 0x55) | Parity(v & 0xAA) << 1 | Parity(v & 0x33) << 2 |
                           Parity(v & 0xCC) << 3 | Parity(v & 0x0F) << 4 | Parity(v & 0xF0) << 5 |
                           Parity(v) << 6);
  return t;
}();

// merge: a 4-bit value with bit k moved to bit 2k.
constexpr std::array<u8, 16> kSpread = [] {
  std::array<u8, 16> t{};
  for (u32 n = 0; n < 16; ++n)
    for (u32 k = 0; k < 4; ++k) t[n] = static_cast<u8>(t[n] | ((n >> k) & 1u) << (2 * k));
  return t;
}();

}  // namespace

u32 DclEccGenerate(const u8* data, u32 count) {
  u32 cp = 0xFF;
  u32 a = 0xFFFFFFFFu;
  u32 b = 0xFFFFFFFFu;
  for (u32 i = 0; i < count; ++i) {
    const u32 t = kColumnParity[data[i]];
    cp ^= t;
    if (t & 0x40u) {
      a ^= i;
      b ^= ~i;
    }
  }
  u32 x = 0;
  for (int n = 3; n >= 0; --n)
    x = (x << 8) | (u32{kSpread[(a >> (4 * n)) & 15u]} << 1) | kSpread[(b >> (4 * n)) & 15u];
  return (x << 6) | (cp & 0x3Fu);
}
