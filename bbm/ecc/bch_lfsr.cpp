#include "bbm/ecc/bch_lfsr.h"

namespace bch_lfsr {

void build_lane_tables(const u32* gen_low, u32 words, u32* tables) {
  // The row of a single bit q = 8 * lane + bit is x^(P + q) mod g: x^P mod g is g's low part, and
  // each further power is the previous one shifted up by one place, reduced by g when x^P falls
  // out at the top. Every other row is the sum of a single-bit row and a row already built.
  const u32* prev = nullptr;
  for (u32 lane = 0; lane < 4; ++lane) {
    u32* rows = tables + lane * kLaneRows * words;
    for (u32 w = 0; w < words; ++w) rows[w] = 0;  // byte value 0
    for (u32 bit = 0; bit < 8; ++bit) {
      const u32 top = 1u << bit;
      u32* single = rows + top * words;
      if (!prev) {
        for (u32 w = 0; w < words; ++w) single[w] = gen_low[w];
      } else {
        const bool carry = (prev[0] & 0x80000000u) != 0;
        for (u32 w = 0; w + 1 < words; ++w) single[w] = (prev[w] << 1) | (prev[w + 1] >> 31);
        single[words - 1] = prev[words - 1] << 1;
        if (carry) {
          for (u32 w = 0; w < words; ++w) single[w] ^= gen_low[w];
        }
      }
      prev = single;
      for (u32 i = top + 1; i < 2 * top; ++i) {
        const u32* lower = rows + (i - top) * words;
        u32* row = rows + i * words;
        for (u32 w = 0; w < words; ++w) row[w] = lower[w] ^ single[w];
      }
    }
  }
}

}  // namespace bch_lfsr
