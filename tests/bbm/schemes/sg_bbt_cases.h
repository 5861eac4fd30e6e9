// The pages of the top-block two-copy tables as the format gives them, for the scheme and job
// tests: 2048 data bytes and 64 spare bytes.
#pragma once

#include <algorithm>
#include <vector>

#include "bbm/ecc/ecc1_reference.h"

namespace sgbbt_cases {

using Bytes = std::vector<u8>;
constexpr u32 kData = 2048;
constexpr u32 kPage = 2112;

// A table page of the data area `data`; with `code` the chunk codes in its spare area.
inline Bytes TablePage(Bytes data, bool code) {
  data.resize(kPage, 0xFF);
  if (code)
    for (u32 l = 0; l < 8; ++l) {
      const u16 c = ecc1_ref::Code(data.data() + 256 * l);
      data[kData + 2 * l] = static_cast<u8>(c);
      data[kData + 2 * l + 1] = static_cast<u8>(c >> 8);
    }
  return data;
}
// Page 0 of copy `copy` with `count` listed blocks.
inline Bytes Header(u32 copy, u32 count, bool code) {
  Bytes h(kData, 0xFF);
  std::fill(h.begin(), h.begin() + 31, 0);
  const u8 tag[4] = {0x42, 0x42, 0x54, 0};
  std::copy(tag, tag + 4, h.begin());
  for (u32 i = 0; i < 4; ++i) {
    h[8 + i] = static_cast<u8>(copy >> (8 * i));
    h[16 + i] = static_cast<u8>(count >> (8 * i));
  }
  h[13] = 2;
  return TablePage(h, code);
}
// Page 1: the block states with the blocks `bad` cleared.
inline Bytes States(const std::vector<u32>& bad, bool code) {
  Bytes t(kData, 0xFF);
  for (u32 b : bad) t[b / 4] = static_cast<u8>(t[b / 4] & ~(3u << (2 * (b % 4))));
  return TablePage(t, code);
}

}  // namespace sgbbt_cases
