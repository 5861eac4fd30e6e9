#include "bbm/ecc/pocketmory_ecc.h"

#include <array>

namespace {

constexpr u8 kRows[8][7] = {
    {0xE7, 0xB2, 0x86, 0x27, 0xE4, 0x5F, 0xE8}, {0x28, 0xD7, 0x8A, 0x68, 0x2C, 0xE0, 0x38},
    {0x51, 0xAF, 0x14, 0xD0, 0x59, 0xC0, 0x70}, {0xA3, 0x5E, 0x29, 0xA0, 0xB3, 0x80, 0xE0},
    {0xA1, 0x0E, 0xD5, 0x66, 0x83, 0x5E, 0x28}, {0xA5, 0xAF, 0x2C, 0xEA, 0xE2, 0xE3, 0xB8},
    {0xAC, 0xEC, 0xDF, 0xF2, 0x21, 0x98, 0x98}, {0xBE, 0x6B, 0x39, 0xC3, 0xA7, 0x6E, 0xD8},
};

using Product = std::array<u8, 7>;

// enc_mult of every byte value, built once: the register step then costs one lookup per byte.
constexpr std::array<Product, 256> kProducts = [] {
  std::array<Product, 256> t{};
  for (u32 x = 0; x < 256; ++x)
    for (u32 bit = 0; bit < 8; ++bit)
      if ((x >> bit) & 1)
        for (u32 j = 0; j < 7; ++j) t[x][j] = static_cast<u8>(t[x][j] ^ kRows[bit][j]);
  return t;
}();

}  // namespace

void enc_mult(u8 x, u8* m) {
  for (u32 j = 0; j < 7; ++j) m[j] = kProducts[x][j];
}

void enc_reg(int length, const u8* data, u8* parity) {
  u8 r[7] = {};
  for (int i = 0; i < length; ++i) {
    const Product& m = kProducts[static_cast<u8>(r[0] ^ data[i])];
    for (u32 j = 0; j < 5; ++j) r[j] = static_cast<u8>(r[j + 1] ^ m[j]);
    r[5] = static_cast<u8>((r[6] & 0xF8) ^ m[5]);
    r[6] = m[6];
  }
  for (u32 j = 0; j < 7; ++j) parity[j] = r[j];
}
