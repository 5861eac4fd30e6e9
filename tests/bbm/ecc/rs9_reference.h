// Reference check of the i.MX35 controller's sector code, sharing no code with the module's
// encoder: the 520 message bytes and the nine code bytes read back as 9-bit symbols (bits
// inverted, least significant first) and the codeword evaluated at alpha^1 .. alpha^8 in the
// reference field GF(2^9) by shift-and-add arithmetic.
#pragma once

#include <vector>

#include "ecc_reference.h"

namespace rs9_ref {

inline const ecc_ref::Field& Field() {
  static const ecc_ref::Field f{9, 0x211};
  return f;
}

// Whether `code` (nine bytes) is a valid code of the 520 bytes at `message`.
inline bool Valid(const u8* message, const u8* code) {
  std::vector<u32> word(462 + 8, 0);
  for (u32 bit = 0; bit < 462 * 9; ++bit)
    if (!((message[bit / 8] >> (bit % 8)) & 1)) word[bit / 9] |= 1u << (bit % 9);
  for (u32 bit = 0; bit < 72; ++bit)
    if (!((code[bit / 8] >> (bit % 8)) & 1)) word[462 + bit / 9] |= 1u << (bit % 9);
  for (u32 i = 1; i <= 8; ++i) {
    const u32 x = Field().alpha_pow(i);
    u32 acc = 0;
    for (u32 c : word) acc = Field().mul(acc, x) ^ c;
    if (acc != 0) return false;
  }
  return true;
}

// Whether chunk c of a 2112-byte table page carries a valid code of its bytes 0 .. 518 and a
// byte 0xFF.
inline bool ChunkValid(const std::vector<u8>& page, u32 c) {
  std::vector<u8> m(page.begin() + 528 * c, page.begin() + 528 * c + 520);
  m[519] = 0xFF;
  return Valid(m.data(), &page[528 * c + 519]);
}

}  // namespace rs9_ref
