// The "Skip PalmOne" table page as its format states it, for the scheme's tests and its
// end-to-end job.
#pragma once

#include <vector>

#include "bbm/ecc/crc_reference.h"

namespace palmone {

// The table page as the format states it, written out byte by byte: magic, count and entries
// least significant byte first, magic, 0xFF; the CRC by long division of the first `main`
// bytes, least significant byte first at `crc_at`.
inline std::vector<u8> TablePage(const std::vector<u32>& entries, u32 main, u32 page_bytes,
                                 u32 crc_at) {
  std::vector<u8> v = {0xCE, 0xFA, 0xAD, 0xBA};
  auto le = [&](u32 x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<u8>(x >> (8 * i)));
  };
  le(static_cast<u32>(entries.size()));
  for (u32 e : entries) le(e);
  v.insert(v.end(), {0xAF, 0xDE, 0xFE, 0xCA});
  v.resize(page_bytes, 0xFF);
  const u32 crc = crc_ref::Crc32MsbNoAugment(std::vector<u8>(v.begin(), v.begin() + main));
  for (int i = 0; i < 4; ++i) v[crc_at + i] = static_cast<u8>(crc >> (8 * i));
  return v;
}

}  // namespace palmone
