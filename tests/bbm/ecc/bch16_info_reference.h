// An independent reference for the bad-block info pages of the three-region layouts: the
// 316-byte record built byte by byte from its swap links and bad boot blocks, and the BCH-16
// parity of a 1024-byte chunk by bit-serial long division with the generator built from the
// minimal polynomials of GF(2^14) (0x7303). Shares no code with the module's writer or encoder.
#pragma once

#include <utility>
#include <vector>

#include "bbm/ecc/ecc_reference.h"

namespace info_ref {

using Bytes = std::vector<u8>;
using Links = std::vector<std::pair<u32, u32>>;  // (bad block, replacement block)

inline void Le(Bytes& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}

inline u32 Address(u32 block) { return 0xA4000000u + block * 0x20000u; }

// The record: 96 96 00 00, twelve FF, swap_count, eight 00, twenty links, 32 boot marks.
inline Bytes Record(const Links& links, const std::vector<u32>& badBoot) {
  Bytes r;
  Le(r, 0x9696);
  for (int i = 0; i < 3; ++i) Le(r, 0xFFFFFFFFu);
  Le(r, static_cast<u32>(links.size()));
  Le(r, 0);
  Le(r, 0);
  for (std::size_t k = 0; k < 20; ++k) {
    Le(r, k < links.size() ? Address(links[k].first) : 0);
    Le(r, k < links.size() ? Address(links[k].second) : 0);
  }
  for (u32 b = 0; b < 32; ++b) {
    bool bad = false;
    for (u32 x : badBoot) bad = bad || x == b;
    Le(r, bad ? 0x00BADBADu : 0);
  }
  return r;
}

inline const ecc_ref::Poly& Generator() {
  static const ecc_ref::Poly g = ecc_ref::bch_generator(ecc_ref::Field{14, 0x7303}, 16);
  return g;
}

// The 28 parity bytes of a chunk, x^223 in bit 7 of the first byte.
inline Bytes Parity(const u8* chunk, std::size_t n = 1024) {
  ecc_ref::Bits msg;
  ecc_ref::append_msb_first(msg, chunk, n);
  return ecc_ref::pack_msb_first(ecc_ref::high_first(ecc_ref::remainder(msg, Generator())));
}

// The info page (record, then 0xFF up to 2048 bytes) as the raw page of the two-chunk layout:
// chunk 0 | parity 0 | chunk 1 | 8 x FF | parity 1 | FF up to pageBytes.
inline Bytes RawPage(const Bytes& record, std::size_t pageBytes) {
  Bytes info(2048, 0xFF);
  std::copy(record.begin(), record.end(), info.begin());
  Bytes page(info.begin(), info.begin() + 1024);
  const Bytes p0 = Parity(info.data());
  page.insert(page.end(), p0.begin(), p0.end());
  page.insert(page.end(), info.begin() + 1024, info.end());
  page.insert(page.end(), 8, 0xFF);
  const Bytes p1 = Parity(info.data() + 1024);
  page.insert(page.end(), p1.begin(), p1.end());
  page.resize(pageBytes, 0xFF);
  return page;
}

}  // namespace info_ref
