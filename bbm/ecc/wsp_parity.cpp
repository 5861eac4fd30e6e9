#include "bbm/ecc/wsp_parity.h"

#include <bit>

namespace bbm::ecc {

void WspChunkParity(const u8* chunk, u8* out) {
  // Bits 3-10 of a bit number are the byte index: a byte's parity goes into the line parities
  // of its index bits. Bits 0-2 are the bit within the byte: the columns of the XOR of all bytes.
  u32 set = 0, clear = 0;
  u8 all = 0;
  for (u32 b = 0; b < kWspChunkBytes; ++b) {
    all ^= chunk[b];
    if (!(std::popcount(static_cast<u32>(chunk[b])) & 1)) continue;
    set ^= b << 3;
    clear ^= (~b & 0xFFu) << 3;
  }
  for (u32 i = 0; i < 3; ++i) {
    u32 odd = 0, even = 0;
    for (u32 bit = 0; bit < 8; ++bit) ((bit >> i) & 1 ? odd : even) ^= (all >> bit) & 1u;
    set |= odd << i;
    clear |= even << i;
  }
  out[0] = static_cast<u8>(set);
  out[1] = static_cast<u8>(set >> 8);
  out[2] = static_cast<u8>(clear);
  out[3] = static_cast<u8>(clear >> 8);
}

}  // namespace bbm::ecc
