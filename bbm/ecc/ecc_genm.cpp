#include "bbm/ecc/ecc_genm.h"

#include <bit>

void ECC_GenM(u8* code, const u8* sector) {
  // q: XOR of the words whose index has bit m set, per m; all: XOR of every word.
  u32 q[8] = {};
  u32 all = 0;
  for (u32 n = 0; n < 256; ++n) {
    const u32 w = u32{sector[2 * n]} << 8 | sector[2 * n + 1];
    all ^= w;
    for (u32 m = 0; m < 8; ++m)
      if ((n >> m) & 1u) q[m] ^= w;
  }
  const u32 p = std::popcount(all) & 1u;
  u32 e = 0;
  for (u32 m = 0; m < 8; ++m) {
    const u32 qm = std::popcount(q[m]) & 1u;
    e |= qm << (2 * m + 1) | (qm ^ p) << (2 * m);
  }
  // R_m: the parity of the bit positions with bit m set, over the XOR of all words.
  constexpr u32 kPositions[4] = {0xAAAA, 0xCCCC, 0xF0F0, 0xFF00};
  for (u32 m = 0; m < 4; ++m) {
    const u32 rm = std::popcount(all & kPositions[m]) & 1u;
    e |= rm << (17 + 2 * m) | (rm ^ p) << (16 + 2 * m);
  }
  e ^= 0xFFFFFFu;
  code[0] = static_cast<u8>(e);
  code[1] = static_cast<u8>(e >> 8);
  code[2] = static_cast<u8>(e >> 16);
}
