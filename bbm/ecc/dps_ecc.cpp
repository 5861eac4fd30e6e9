#include "bbm/ecc/dps_ecc.h"

#include <bit>

namespace ecc {

u32 make_ecc_256word(const u16* words) {
  // The row parities need only which words hold an odd number of ones: `odd` is the parity of
  // their count and `index` the XOR of their indexes, whose bit i is the parity over the odd
  // words with index bit i set. The column parities come from the XOR of all words.
  u32 odd = 0;
  u32 index = 0;
  u32 columns = 0;
  for (u32 m = 0; m < 256; ++m) {
    const u32 w = words[m];
    columns ^= w;
    if (std::popcount(w) & 1) {
      odd ^= 1;
      index ^= m;
    }
  }
  u32 code = 0;
  for (u32 i = 0; i < 8; ++i) {
    const u32 set = (index >> i) & 1;
    code |= (odd ^ set) << (2 * i);
    code |= set << (2 * i + 1);
  }
  // Positions with bit j set: 0xAAAA (j = 0), 0xCCCC, 0xF0F0, 0xFF00.
  constexpr u32 kPositions[4] = {0xAAAA, 0xCCCC, 0xF0F0, 0xFF00};
  for (u32 j = 0; j < 4; ++j) {
    const u32 high = std::popcount(columns & kPositions[j]) & 1;
    const u32 low = std::popcount(columns & ~kPositions[j] & 0xFFFF) & 1;
    code |= low << (16 + 2 * j);
    code |= high << (17 + 2 * j);
  }
  return ~code & 0xFFFFFF;
}

}  // namespace ecc
