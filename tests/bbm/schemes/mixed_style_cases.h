// The mixed-style bad-block table page as the format states it, for the scheme's tests and its
// end-to-end job.
#pragma once

#include <cstring>
#include <vector>

#include "bbm/ecc/ecc_reference.h"

namespace mixedcases {

// The table page as the format states it: the image page, "Bbt0" or "1tbB" at 514, each
// 528-byte sector's 512 bytes two bits per block (entry e in bits 2(e mod 4) of byte e / 4,
// 00 for a bad block), the version byte 01 at 528 + 512, the parity of the reference encoder at
// 528j + 518.
inline std::vector<u8> TablePage(const std::vector<u8>& image, const std::vector<u32>& bad, u32 dev,
                                 u32 main_bytes, u32 page, bool last_block) {
  static const ecc_ref::Field kField{10, 1033};
  std::vector<u8> p = image;
  std::memcpy(&p[514], last_block ? "Bbt0" : "1tbB", 4);
  for (u32 j = 0; j < p.size() / 528; ++j) {
    u8* s = &p[528 * j];
    std::memset(s, 0xFF, 512);
    if (j == 1) s[512] = 0x01;
    const u64 first = u64{4} * main_bytes * page + 2048 * j;
    for (u32 b : bad)
      if (first <= dev && b >= first && b < first + 2048) {
        const u32 e = static_cast<u32>(b - first);
        s[e / 4] = static_cast<u8>(s[e / 4] & ~(3u << (2 * (e % 4))));
      }
    const std::vector<u32> sym = ecc_ref::rs_parity(kField, std::vector<u32>(s, s + 512), 8);
    std::memset(s + 518, 0, 10);
    for (u32 bit = 0; bit < 80; ++bit)
      if ((sym[bit / 10] >> (bit % 10)) & 1)
        s[518 + bit / 8] = static_cast<u8>(s[518 + bit / 8] | 1u << (bit % 8));
  }
  return p;
}

}  // namespace mixedcases
