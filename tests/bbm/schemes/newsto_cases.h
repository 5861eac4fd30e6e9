// The two-way partition scheme's table page by its format, for its scheme test and its job:
// bit pairs 10 for the listed blocks, the marker at spare 8 and the version at spare 12, and
// each 512-byte sector's inverted Hamming parities (from their definition) at spare 16 c + 2
// (LP7..0), + 3 (LP15..8), + 4 (CP5..0 LP17 LP16).
#pragma once

#include <algorithm>
#include <vector>

#include "bbm/ecc/ecc_reference.h"

namespace newsto {

template <class Blocks>
std::vector<u8> TablePage(const Blocks& bad, bool mirror, u8 version, u32 main = 2048,
                          u32 spare = 64) {
  std::vector<u8> p(main + spare, 0xFF);
  for (u32 b : bad) p[b / 4] = static_cast<u8>(p[b / 4] & ~(1u << (2 * (b % 4))));
  const char* marker = mirror ? "1tbB" : "Bbt0";
  std::copy(marker, marker + 4, p.begin() + main + 8);
  p[main + 12] = version;
  for (u32 c = 0; c < main / 512; ++c) {
    const std::vector<u8> code =
        ecc_ref::hamming512_bytes(ecc_ref::hamming_parities(&p[512 * c], 512));
    for (u32 i = 0; i < 3; ++i) p[main + 16 * c + 2 + i] = static_cast<u8>(~code[i]);
  }
  return p;
}

}  // namespace newsto
