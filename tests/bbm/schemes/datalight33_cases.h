// The FlashFX Pro 3.3 block-map header as the format states it, field by field, with its CRC-32
// by long division, for the tests of the two schemes that write it.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include "bbm/ecc/crc_reflected_reference.h"
#include "support/bbm/scheme_harness.h"

namespace dl33 {

using Bytes = std::vector<u8>;

// 128 blocks of 2 pages of 512 + 16 bytes, the whole device as image; "BB: max allowed" 8 makes
// the reserved area blocks 120 to 127 and the map 10 entries (blocks 118 to 127).
inline const bbmtest::Geometry kGeo{.dev_blocks = 128, .img_blocks = 128, .pages_per_block = 2};
constexpr u32 kMax = 8;

struct Header {
  u32 serial = 0;
  u32 reserved = kMax + 2;   // map entries
  u32 next = 127;            // the highest good block, named at 36
  u32 header = 126;          // the block the header goes to
  std::map<u32, u32> moved;  // bad block -> its replacement (or itself)
};

// The header bytes (48 + 4 x reserved), before any pair exchange.
inline Bytes HeaderBytes(const bbmtest::Geometry& g, const Header& h) {
  const u32 n = g.dev_blocks;
  const u32 main = g.main_words * g.word_bytes();
  Bytes b(48 + 4 * h.reserved, 0xFF);
  auto le = [&](u32 at, u32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
  };
  std::memcpy(b.data(), "dBBM5.00", 8);
  le(8, h.serial, 4), le(12, 12, 4), le(16, g.pages_per_block, 2);
  b[18] = static_cast<u8>(main == 512 ? 9 : main == 2048 ? 11 : 12), b[19] = 0;
  le(20, h.reserved, 2), le(22, 0, 2), le(24, n - h.reserved, 4), le(28, h.reserved, 4);
  le(32, 1, 4), le(36, h.next, 3), b[39] = 0, le(40, 0, 4), le(44, 0, 4);
  // Entry i of the map describes block n - 1 - i.
  auto entry = [&](u32 blk, u32 v) { le(48 + 4 * (n - 1 - blk), v, 4); };
  for (auto [bad, repl] : h.moved) entry(repl, bad);
  entry(h.header, h.header | 1u << 28);
  entry(h.next, h.next | 1u << 28);
  le(44, ~crc_ref::Reflected32(b.data(), b.size(), 0x04C11DB7u, ~0u), 4);
  return b;
}

// Page `page` of the header image block: the image page with its main area replaced by the
// header's bytes from page x main on (0xFF behind the header), pairs exchanged on a 16-bit bus.
inline Bytes HeaderPage(const bbmtest::Geometry& g, const Header& h, Bytes image, u32 page) {
  const u32 main = g.main_words * g.word_bytes();
  Bytes hdr = HeaderBytes(g, h);
  if (g.bus_width == 16)
    for (std::size_t i = 0; i + 1 < hdr.size(); i += 2) std::swap(hdr[i], hdr[i + 1]);
  hdr.resize(hdr.size() + main, 0xFF);
  std::copy(hdr.begin() + page * main, hdr.begin() + (page + 1) * main, image.begin());
  return image;
}

// Image blocks 0 .. n - 1 in place, the header image block n - 2 on `header`, `moved` on their
// replacements.
inline std::vector<u32> Map(u32 n, u32 header, const std::map<u32, u32>& moved) {
  std::vector<u32> v(n);
  std::iota(v.begin(), v.end(), 0u);
  for (auto [b, r] : moved) v[b] = r;
  v[n - 2] = header;
  return v;
}

}  // namespace dl33
