#include "bbm/ecc/bcm5892_ecc.h"

#include <array>
#include <bit>

namespace {

constexpr u32 Parity(u32 v) { return static_cast<u32>(std::popcount(v) & 1); }

// The bits a byte value contributes whatever its index: bits 0-2 and 12-14.
constexpr std::array<u32, 256> kColumns = [] {
  std::array<u32, 256> t{};
  for (u32 v = 0; v < 256; ++v)
    t[v] = Parity(v & 0xAA) | Parity(v & 0xCC) << 1 | Parity(v & 0xF0) << 2 |
           Parity(v & 0x55) << 12 | Parity(v & 0x33) << 13 | Parity(v & 0x0F) << 14;
  return t;
}();

}  // namespace

u32 NANDCalcSwEcc(const u8* data, u32 count) {
  u32 r = 0;
  u32 lines = 0;  // the XOR of the 9-bit indexes of the bytes of odd parity
  u32 odd = 0;    // how many bytes have odd parity, modulo 2
  for (u32 i = 0; i < count; ++i) {
    const u32 d = data[i];
    r ^= kColumns[d];
    if (Parity(d)) {
      lines ^= i & 0x1FFu;
      odd ^= 1;
    }
  }
  // Bits 15-23 take NOT bit k of each odd byte's index: the XOR of (~i) over the odd bytes is
  // `lines` complemented once per odd byte.
  const u32 inverse = odd ? (~lines & 0x1FFu) : lines;
  return r | lines << 3 | inverse << 15;
}
