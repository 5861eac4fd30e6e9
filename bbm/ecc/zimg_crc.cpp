/*
 * Folds whole 32-bit words into the CRC with a byte-indexed table built at compile time.
 */
#include "bbm/ecc/zimg_crc.h"

#include <array>

namespace ecc {

namespace {

constexpr std::array<u32, 256> kMsbTable = [] {
  std::array<u32, 256> t{};
  for (u32 i = 0; i < 256; ++i) {
    u32 r = i << 24;
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    t[i] = r;
  }
  return t;
}();

constexpr u32 Step(u32 x) { return kMsbTable[x & 0xFFu] ^ (x >> 8); }

}  // namespace

u32 ZimgHeadCrc(const u32* words, u32 count) {
  if (count == 0) return 0;
  u32 c = ~words[0];
  // The four steps come before the XOR, so the last word gets none after it.
  for (u32 k = 1; k < count; ++k) c = Step(Step(Step(Step(c)))) ^ words[k];
  return ~c;
}

}  // namespace ecc
