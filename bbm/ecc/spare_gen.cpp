/*
 * Counts the clear bits of six bytes, at most 48, into code[2].
 */
#include "bbm/ecc/spare_gen.h"

#include <bit>

void ECC_SpareGen(const u8* bytes, u8* code) {
  u32 zeros = 0;
  for (u32 i = 0; i < 6; ++i) zeros += 8 - static_cast<u32>(std::popcount(bytes[i]));
  code[0] = 0xFF;
  code[1] = 0xFF;
  code[2] = static_cast<u8>(zeros);
}
