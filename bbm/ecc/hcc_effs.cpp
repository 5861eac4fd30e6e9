/*
 * Computes the checksum bit by bit without a table, and the position code independently of it.
 */
#include "bbm/ecc/hcc_effs.h"

namespace hcc_effs {

u32 CrcStep(u32 crc, u8 byte) {
  for (u32 bit = 0; bit < 8; ++bit) {
    const u32 in = (byte >> bit) & 1u;
    crc = ((crc ^ in) & 1u) ? (crc >> 1) ^ kCrcPoly : crc >> 1;
  }
  return crc;
}

u32 Crc(const u8* data, u32 len) {
  u32 crc = kCrcInit;
  if (!data) return crc;
  for (u32 i = 0; i < len; ++i) crc = CrcStep(crc, data[i]);
  return crc;
}

u32 PositionCode(const u8* data, u32 len) {
  if (!data) return 0;
  u32 acc = 0;
  const u32 groups = len / 4;
  for (u32 g = 0; g < groups; ++g) {
    const u32 word = load_le32(data + 4 * g);
    // The + 1 keeps the very first bit from contributing zero; g = 1, b = 0 gives 0xFFFF * 33 =
    // 0x20FFDF.
    for (u32 b = 0; b < 32; ++b)
      if ((word >> b) & 1u) acc ^= 0xFFFFu * (32u * g + b + 1u);
  }
  return acc;
}

}  // namespace hcc_effs
