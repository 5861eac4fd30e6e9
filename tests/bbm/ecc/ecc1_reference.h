// The 16-bit code of the two-copy table pages from its definition, one data bit at a time.
#pragma once

#include "hostif/types.h"

namespace ecc1_ref {

inline u16 Code(const u8* chunk) {
  u32 code = 0;
  for (u32 i = 0; i < 2048; ++i) {
    if (!((chunk[i / 8] >> (i % 8)) & 1)) continue;
    code ^= i & 0x7FF;  // bits 0-10: the bits whose index has bit k set
    if (i % 2 == 0) code ^= 1u << 12;
    if (!(i & 2)) code ^= 1u << 13;
  }
  u32 top = 0;
  for (u32 k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}) top ^= code >> k & 1;
  return static_cast<u16>(code | top << 15);
}

}  // namespace ecc1_ref
