/*
 * Computes a bit-reflected CRC-32 bytewise, using a table built at compile time.
 */
#include "bbm/ecc/crc32.h"

#include <array>

namespace ecc {

namespace {

constexpr std::array<u32, 256> rgulCrc32Table = [] {
  std::array<u32, 256> t{};
  for (u32 i = 0; i < 256; ++i) {
    u32 r = i;
    for (int k = 0; k < 8; ++k) r = (r & 1u) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    t[i] = r;
  }
  return t;
}();

}  // namespace

u32 Crc32(const u8* data, u32 len) {
  u32 r = 0xFFFFFFFFu;
  for (u32 i = 0; i < len; ++i) r = (r >> 8) ^ rgulCrc32Table[(r ^ data[i]) & 0xFFu];
  // The final inversion undoes the all-ones start when len is 0, giving 0.
  return ~r;
}

}  // namespace ecc
