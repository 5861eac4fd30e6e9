/*
 * Steps the register a byte at a time through a remainder table built at compile time.
 */
#include "bbm/ecc/crc32_msb.h"

#include <array>

namespace ecc {

namespace {

constexpr u32 kPoly = 0x04C11DB7u;

constexpr std::array<u32, 256> MakeTable() {
  std::array<u32, 256> t{};
  for (u32 i = 0; i < 256; ++i) {
    u32 r = i << 24;
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ kPoly : r << 1;
    t[i] = r;
  }
  return t;
}

constexpr std::array<u32, 256> kTable = MakeTable();

}  // namespace

u32 Crc32MsbNoAugment(const u8* data, u32 len) {
  u32 reg = 0;
  // For len 0 to 4 the second loop never runs; len 0 complements a zero register twice and returns
  // 0.
  const u32 head = len < 4 ? len : 4;
  for (u32 i = 0; i < head; ++i) reg |= u32{data[i]} << (24 - 8 * i);
  reg = ~reg;
  for (u32 i = head; i < len; ++i) reg = ((reg << 8) | data[i]) ^ kTable[reg >> 24];
  return ~reg;
}

}  // namespace ecc
