// The MP BBT table page as the format lays it out, for the scheme's test and its job: the
// socket's reserve (the R highest good blocks, highest first), the entries of the managed
// partition's bad blocks and the unused reserve, four chunks of 512 table bytes with the
// signature and each chunk's BCH-12 parity by long division.
#pragma once

#include <algorithm>
#include <vector>

#include "bbm/ecc/ecc_reference.h"

namespace mpbbt {

using Bytes = std::vector<u8>;

// The `r` highest blocks below `dev` not in `bad`, highest first.
inline std::vector<u32> Reserve(const std::vector<u32>& bad, u32 dev, u32 r) {
  std::vector<u32> out;
  for (u32 b = dev; b-- > 0 && out.size() < r;)
    if (std::find(bad.begin(), bad.end(), b) == bad.end()) out.push_back(b);
  return out;
}

// The 2176-byte table page of a socket with bad blocks `bad` on a `dev`-block device, managed
// partition [start, end).
inline Bytes TablePage(const std::vector<u32>& bad, u32 dev, u32 start, u32 end) {
  const u32 r = dev * 5 / 100;
  const std::vector<u32> reserve = Reserve(bad, dev, r);
  Bytes table(2048, 0xFF);
  u32 e = 0;
  auto put = [&](u32 a, u32 b, u32 c, u32 d) {
    for (u32 v : {a, b, c, d}) {
      table[e++] = static_cast<u8>(v);
      table[e++] = static_cast<u8>(v >> 8);
    }
  };
  u32 used = 0;
  for (u32 b : bad)
    if (b >= start && b < end) put(0, b, 0, reserve[used++]);
  for (u32 i = used; i < r; ++i) put(0xEEEE, 0xFFFE, 0, reserve[i]);
  static const ecc_ref::Poly g = ecc_ref::bch_generator(ecc_ref::Field{13, 0x201b}, 12);
  Bytes page(2176, 0xFF);
  for (u32 k = 0; k < 4; ++k) {
    std::copy(table.begin() + 512 * k, table.begin() + 512 * (k + 1), page.begin() + 538 * k);
    if (k == 0) page[512] = page[513] = 0xBB;
    ecc_ref::Bits bits;
    ecc_ref::append_msb_first(bits, &page[538 * k], 518);
    ecc_ref::Bits p = ecc_ref::high_first(ecc_ref::remainder(bits, g));
    p.resize(160, 0);
    const Bytes parity = ecc_ref::pack_msb_first(p);
    std::copy(parity.begin(), parity.end(), page.begin() + 538 * k + 518);
  }
  return page;
}

}  // namespace mpbbt
