#include "bbm/ecc/monahans_ecc.h"

void ECC_Monahans_6BYTE(const u8* data, u8* code, u8 wordSize) {
  // Index bits 0-2 pick the symbol inside a word: the XOR of all words holds, in symbol j, the
  // XOR of every word's symbol j. Index bits 3-10 are the word's number m: B over bit k is the
  // XOR of the folded words (the XOR of a word's eight symbols) whose m has bit k set.
  u32 all = 0;
  u32 total = 0;
  u32 high[8] = {};
  for (u32 m = 0; m < 256; ++m) {
    const u32 w = wordSize == 2 ? (u32{data[2 * m]} << 8) | data[2 * m + 1]
                                : data[2 * m] | (u32{data[2 * m + 1]} << 8);
    all ^= w;
    u32 f = w ^ (w >> 8);
    f ^= f >> 4;
    f ^= f >> 2;
    f &= 3;
    total ^= f;
    for (u32 k = 0; k < 8; ++k)
      if ((m >> k) & 1u) high[k] ^= f;
  }
  u64 value = 0;
  auto put = [&value](u32 t, u32 a, u32 b) {
    value |= u64{a} << (2 * t);
    value |= u64{b} << (22 + 2 * t);
  };
  for (u32 t = 0; t < 3; ++t) {
    u32 a = 0;
    u32 b = 0;
    for (u32 j = 0; j < 8; ++j) {
      const u32 sym = (all >> (2 * j)) & 3u;
      if ((j >> t) & 1u)
        b ^= sym;
      else
        a ^= sym;
    }
    put(t, a, b);
  }
  for (u32 k = 0; k < 8; ++k) put(k + 3, total ^ high[k], high[k]);
  for (u32 i = 0; i < 6; ++i) code[i] = static_cast<u8>(value >> (8 * i));
}
