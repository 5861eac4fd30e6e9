// The boot pages and table pages of "Skip BBT With 7ByteECC" as the format lays them out, with
// the 7-byte BCH-4 parity by long division (and its codeword checked by syndromes), for the
// scheme's test and its job.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/ecc_reference.h"

namespace bbt7 {

using Bytes = std::vector<u8>;

// x^52 m(x) mod g(x) of `n` bytes, most significant bit first, then four zero bits.
inline Bytes Parity(const u8* d, u32 n) {
  static const ecc_ref::Field f{13, 0x201b};
  static const ecc_ref::Poly g = ecc_ref::bch_generator(f, 4);
  ecc_ref::Bits bits;
  ecc_ref::append_msb_first(bits, d, n);
  ecc_ref::Bits p = ecc_ref::high_first(ecc_ref::remainder(bits, g));
  ecc_ref::Bits word = bits;
  word.insert(word.end(), p.begin(), p.end());
  EXPECT_TRUE(ecc_ref::syndromes_zero(f, word, 4));
  p.resize(56, 0);
  return ecc_ref::pack_msb_first(p);
}

// Boot page `p` of the image page `page` on a socket whose logical blocks 1 to 3 lie on p1..p3.
inline Bytes BootPage(Bytes page, u32 p, u32 p1, u32 p2, u32 p3) {
  if (p < 8) {
    page[514] = static_cast<u8>(p1 * 64);
    page[515] = static_cast<u8>(p1 * 64 >> 8);
    page[516] = static_cast<u8>(p1 * 64 >> 16);
  }
  page[517] = static_cast<u8>(p2);
  page[518] = static_cast<u8>(p3);
  const Bytes ecc = Parity(page.data(), 520);
  std::copy(ecc.begin(), ecc.end(), page.begin() + 520);
  return page;
}

// Page 0 of a table copy whose other copy lies on `other`, listing `bad` (block 0 left out).
inline Bytes TablePage(Bytes page, u32 other, const std::vector<u32>& bad) {
  page[514] = static_cast<u8>(other);
  page[515] = static_cast<u8>(other >> 8);
  u32 pos = 0;
  for (u32 b : bad) {
    if (b == 0) continue;
    if (pos == 512) pos = 528;
    page[pos] = static_cast<u8>(b);
    page[pos + 1] = static_cast<u8>(b >> 8);
    pos += 2;
  }
  Bytes ecc = Parity(page.data(), 520);
  std::copy(ecc.begin(), ecc.end(), page.begin() + 520);
  if (pos > 512) {
    ecc = Parity(&page[528], 512);
    std::copy(ecc.begin(), ecc.end(), page.begin() + 1041);
  }
  return page;
}

}  // namespace bbt7
