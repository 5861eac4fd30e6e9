#include "bbm/ecc/talvane_ecc.h"

#include <bit>

#include "bbm/ecc/ecc_gen.h"

namespace {

// The inverted 256-byte code, from its definition: each byte's parity folds into the line
// parity of every address bit it has set; the other side is the whole-sector parity minus it.
void Code256(const u8* data, u8* ecc) {
  u8 total = 0;
  u32 high = 0;  // bit k: parity of the bytes whose address has bit k set
  for (u32 a = 0; a < 256; ++a) {
    total = static_cast<u8>(total ^ data[a]);
    if (std::popcount(data[a]) & 1) high ^= a;
  }
  const u32 all = static_cast<u32>(std::popcount(total) & 1);
  u32 lines = 0;  // bit 2k: LP(2k), bit 2k + 1: LP(2k + 1)
  for (u32 k = 0; k < 8; ++k) {
    const u32 hi = (high >> k) & 1u;
    lines |= ((hi ^ all) << (2 * k)) | (hi << (2 * k + 1));
  }
  constexpr u8 kColumns[6] = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};
  u32 cols = 0;
  for (u32 c = 0; c < 6; ++c)
    cols |= static_cast<u32>(std::popcount<u8>(total & kColumns[c]) & 1) << c;
  ecc[0] = static_cast<u8>(~(lines >> 8));
  ecc[1] = static_cast<u8>(~lines);
  ecc[2] = static_cast<u8>(~(cols << 2));
}

}  // namespace

void ECC_Talvane_3BYTE(const u8* data, u32 size, u8* ecc) {
  if (size < 512) {
    Code256(data, ecc);
    return;
  }
  // The 512-byte code is ecc_gen's with its two line-parity bytes exchanged.
  u8 out[3];
  EccGen_S(data, out);
  ecc[0] = out[1];
  ecc[1] = out[0];
  ecc[2] = out[2];
}
