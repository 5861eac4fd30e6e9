#include "bbm/ecc/lexmark_ecc.h"

#include <array>
#include <bit>

namespace {

constexpr std::array<u16, 256> MakeCrcTable() {
  std::array<u16, 256> t{};
  for (u32 i = 0; i < 256; ++i) {
    u32 r = i;
    for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0x8408u : r >> 1;
    t[i] = static_cast<u16>(r);
  }
  return t;
}
constexpr std::array<u16, 256> crctbl = MakeCrcTable();

u32 Par(u32 v) { return static_cast<u32>(std::popcount(v) & 1); }

}  // namespace

u16 Crc16Mcrf4xx(const u8* data, std::size_t len, u16 crc) {
  for (std::size_t i = 0; i < len; ++i)
    crc = static_cast<u16>((crc >> 8) ^ crctbl[(crc ^ data[i]) & 0xFF]);
  return crc;
}

void GenerateECCandCRC_512(const u8* data, u32* code, u8* crc) {
  *crc = static_cast<u8>(Crc16Mcrf4xx(data, 512));
  u32 x = 0, ones = 0;  // ones bit k: XOR of p over the bytes whose index has bit k set
  for (u32 i = 0; i < 512; ++i) {
    x ^= data[i];
    if (Par(data[i])) ones ^= i;
  }
  const u32 all = Par(x);
  u32 w = 0;
  for (u32 k = 0; k < 9; ++k) {
    const u32 o = (ones >> k) & 1;
    w |= (o ^ all) << (19 + k) | o << (3 + k);
  }
  w |= Par(x & 0x0F) << 18 | Par(x & 0x33) << 17 | Par(x & 0x55) << 16;
  w |= Par(x & 0xF0) << 2 | Par(x & 0xCC) << 1 | Par(x & 0xAA);
  *code = w;
}
