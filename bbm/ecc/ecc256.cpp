#include "bbm/ecc/ecc256.h"

#include <bit>

#include "hostif/types.h"

namespace {

u32 Parity(u32 v) { return static_cast<u32>(std::popcount(v) & 1); }

}  // namespace

u32 Ecc256ParityToEcc(u32 x, u32 r) {
  const u32 t = Parity(x);
  // (parity bit, its position): the odd positions; the even one below carries bit ^ T.
  const u32 bits[11][2] = {{Parity(x & 0xAAAAAAAAu), 19},
                           {Parity(x & 0xCCCCCCCCu), 21},
                           {Parity(x & 0xF0F0F0F0u), 23},
                           {Parity(x & 0xFF00FF00u), 1},
                           {Parity(x & 0xFFFF0000u), 3},
                           {(r >> 0) & 1u, 5},
                           {(r >> 1) & 1u, 7},
                           {(r >> 2) & 1u, 9},
                           {(r >> 3) & 1u, 11},
                           {(r >> 4) & 1u, 13},
                           {(r >> 5) & 1u, 15}};
  u32 ecc = 0;
  for (const auto& b : bits) ecc |= (b[0] << b[1]) | ((b[0] ^ t) << (b[1] - 1));
  return ecc ^ 0x00FCFFFFu;
}

u32 Ecc256Calc(const u8* unit) {
  u32 x = 0;
  u32 r = 0;
  for (u32 j = 0; j < 64; ++j) {
    const u32 w = load_be32(unit + 4 * j);
    x ^= w;
    if (Parity(w)) r ^= j;  // each index bit k of an odd-parity word flips R bit k
  }
  return Ecc256ParityToEcc(x, r);
}

void Ecc256Store(u8* p, u32 ecc) {
  p[0] = static_cast<u8>(ecc >> 8);
  p[1] = static_cast<u8>(ecc);
  p[2] = static_cast<u8>((ecc >> 16) | 0x03u);
}
