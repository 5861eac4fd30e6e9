// Shared by the tests of the ICERA boot layouts: the geometry, the maps of the three areas, and
// the header and bitmap pages as the format states them in the byte view (the scheme's page
// code still to be applied, then the pairs exchanged back on a 16-bit bus), and the 4-bit BCH
// page code by long division.
#pragma once

#include <algorithm>
#include <numeric>
#include <optional>
#include <set>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "bbm/ecc/icera_ecc.h"
#include "support/bbm/scheme_harness.h"

namespace iceracases {

using Bytes = std::vector<u8>;

// 256 blocks of two pages of 2048 + 64 bytes (four fragments), an allowance of 16; an image of
// 64 blocks: header blocks 0-3, boot copies 4-7, the boot reserve 8-15, the file system 16-63.
inline const bbmtest::Geometry kGeo{.dev_blocks = 256,
                                    .img_blocks = 64,
                                    .pages_per_block = 2,
                                    .max_bad = 16,
                                    .main_words = 2048,
                                    .spare_words = 64};

// The skip walk from `from`: logical blocks from..n-1 on the good blocks at or after `from`.
inline void Walk(std::vector<u32>& v, const std::set<u32>& bad, u32 from, u32 to) {
  u32 p = from;
  for (u32 l = from; l < to; ++l, ++p) {
    while (bad.count(p)) ++p;
    v[l] = p;
  }
}
// Header blocks in place, the boot area walked from block 4, the file system from 16.
inline std::vector<u32> IceraMap(const std::set<u32>& bad, u32 n = 64) {
  std::vector<u32> v(n);
  std::iota(v.begin(), v.begin() + 4, 0u);
  Walk(v, bad, 4, 16);
  Walk(v, bad, 16, n);
  return v;
}

inline Bytes Swapped(const bbmtest::Geometry& g, Bytes p) {
  if (g.bus_width == 16)
    for (std::size_t i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
  return p;
}
// The header page's view: the image page with the block count, the copy index, the first
// blocks of the four boot copies (and the last block of copy 3 when given) little-endian, and
// the checksum of bytes 4-59.
inline Bytes HeaderView(const bbmtest::Geometry& g, const Bytes& image, u32 copy,
                        const std::vector<u32>& boot, std::optional<u32> last = std::nullopt) {
  Bytes v = Swapped(g, image);
  auto le32 = [&](u32 at, u32 x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<u8>(x >> (8 * i));
  };
  le32(16, g.dev_blocks);
  le32(20, copy & 0xFF);
  for (u32 k = 0; k < 4; ++k) le32(24 + 4 * k, boot[k]);
  if (last) le32(56, *last);
  le32(0, CalculateChecksumI4(&v[4], 56));
  return v;
}
// The bitmap page's view: a bit per listed block in a zero data area, the spare area 0xFF.
inline Bytes BitmapView(const bbmtest::Geometry& g, const std::set<u32>& bad) {
  const u32 main = g.main_words * g.word_bytes();
  Bytes v(g.page_bytes(), 0xFF);
  std::fill(v.begin(), v.begin() + main, 0);
  for (u32 b : bad) v[b / 8] |= static_cast<u8>(1u << (b % 8));
  return v;
}

// The view with the 52-bit parity of every chunk (528 bytes, the last one 520), each from the
// long division of its bits taken from bit 0 of each byte, stored reflected (bit k of the
// value the coefficient of x^(51 - k)) as two little-endian words at spare 16i + 8.
inline Bytes With4BitCodes(const bbmtest::Geometry& g, Bytes v) {
  const ecc_ref::Poly gen =
      ecc_ref::bch_generator(ecc_ref::Field{13, 0x25AF}, 4);  // x^13+x^10+x^8+x^7+x^5+x^3+x^2+x+1
  const u32 main = g.main_words * g.word_bytes();
  const u32 chunks = static_cast<u32>(v.size()) / 528;
  for (u32 i = 0; i < chunks; ++i) {
    ecc_ref::Bits msg;
    ecc_ref::append_lsb_first(msg, &v[528 * i], i + 1 == chunks ? 520 : 528);
    const ecc_ref::Poly r = ecc_ref::remainder(msg, gen);
    u64 reg = 0;
    for (u32 k = 0; k < 52; ++k) reg |= u64{r[51 - k]} << k;
    for (u32 b = 0; b < 8; ++b) v[main + 16 * i + 8 + b] = static_cast<u8>(reg >> (8 * b));
  }
  return v;
}
inline std::set<u32> AsSet(const std::vector<u32>& v) { return {v.begin(), v.end()}; }

}  // namespace iceracases
