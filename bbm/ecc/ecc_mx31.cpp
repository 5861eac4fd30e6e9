#include "bbm/ecc/ecc_mx31.h"

#include "bbm/ecc/ecc_gen.h"

namespace {

u32 bit(u32 v, u32 n) { return (v >> n) & 1u; }

// The code bits from the complemented line parities `lp` (bit i = LP(i) ^ 1) and column
// parities `cp`, `lines` line-parity bits in all: LP2 upwards first, then CP0..CP5, then LP0
// and LP1.
u32 arrange(u32 lp, u32 cp, u32 lines) {
  const u32 upper = lines - 2;
  return ((lp >> 2) & ((1u << upper) - 1)) | ((cp & 0x3Fu) << upper) | (bit(lp, 0) << (upper + 6)) |
         (bit(lp, 1) << (upper + 7));
}

}  // namespace

void parity_code(u8 byte, u32* out) {
  u32 all = 0;
  for (u32 i = 0; i < 8; ++i) {
    out[i] = bit(byte, i);
    all ^= out[i];
  }
  out[8] = all;
}

u32 make_ecc_512byte(const u8* sector) {
  // EccGen_S gives the same parities, each complemented (starting at 1 is the complement of
  // starting at 0): byte 0 = LP07..LP00, byte 1 = LP15..LP08, byte 2 = CP5..CP0 LP17 LP16.
  u8 c[3];
  EccGen_S(sector, c);
  const u32 lp = c[0] | (u32{c[1]} << 8) | ((u32{c[2]} & 3u) << 16);
  return arrange(lp, u32{c[2]} >> 2, 18);
}

u32 make_ecc_3byte(const u8* spare) {
  u32 lp = 0xF;  // LP0..LP3, each starting at 1
  u32 cp = 0x3F;
  for (u32 i = 0; i < 3; ++i) {
    u32 b[9];
    parity_code(spare[i], b);
    for (u32 k = 0; k < 2; ++k) lp ^= b[8] << (bit(i, k) ? 2 * k + 1 : 2 * k);
    cp ^= (b[0] ^ b[2] ^ b[4] ^ b[6]) | (b[1] ^ b[3] ^ b[5] ^ b[7]) << 1 |
          (b[0] ^ b[1] ^ b[4] ^ b[5]) << 2 | (b[2] ^ b[3] ^ b[6] ^ b[7]) << 3 |
          (b[0] ^ b[1] ^ b[2] ^ b[3]) << 4 | (b[4] ^ b[5] ^ b[6] ^ b[7]) << 5;
  }
  return arrange(lp, cp, 4);
}
