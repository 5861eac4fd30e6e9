#include "bbm/ecc/voicemate_parity.h"

#include <bit>

namespace {

u32 Par(u32 v) { return static_cast<u32>(std::popcount(v) & 1); }

// R: the bits of a byte in reverse order.
u8 SwapByte(u8 v) {
  u8 r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<u8>(r | ((v >> i) & 1) << (7 - i));
  return r;
}

// l_uc_c: the column parities of x.
u8 ColumnParities(u8 x) {
  const auto bits = [x](u32 mask) { return Par(x & mask); };
  return static_cast<u8>(bits(0x55) << 7 | bits(0xAA) << 6 | bits(0x33) << 5 | bits(0xCC) << 4 |
                         bits(0x0F) << 3 | bits(0xF0) << 2);
}

}  // namespace

u32 tools_calculate_ecc(const u8* data, u8 n) {
  u8 x = 0;
  u32 rows = 0;  // bit k: par(one[k]), the parity of the bytes whose index has bit k set
  for (u32 i = 0; i < n; ++i) {
    x ^= data[i];
    if (Par(data[i])) rows ^= i;
  }
  u32 index_bits = 0;
  while (index_bits < 7 && (1u << index_bits) < n) ++index_bits;
  // Two bits per index bit k, from the top of rl down and on into rh: par(zero[k]), par(one[k]).
  u32 pairs = 0;  // bit 15 - 2k: par(zero[k]); bit 14 - 2k: par(one[k])
  for (u32 k = 0; k < index_bits; ++k) {
    const u32 one = (rows >> k) & 1;
    const u32 zero = one ^ Par(x);
    pairs |= zero << (15 - 2 * k) | one << (14 - 2 * k);
  }
  const u8 rl = static_cast<u8>(pairs >> 8);
  const u8 rh = static_cast<u8>(pairs);
  return u32{SwapByte(ColumnParities(x))} << 16 | u32{SwapByte(rh)} << 8 | SwapByte(rl);
}
