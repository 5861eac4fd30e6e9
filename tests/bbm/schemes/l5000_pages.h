// The two pages of the L5000 table area as the format gives them, computed independently of
// the scheme: the sector parity by long division over the generator the format names, the
// signature page with the parities the format writes as constants.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "bbm/ecc/ecc_reference.h"

namespace l5000 {

// The sector code by long division over the generator x^52 + ... the format names
// (0x14523043AB86AB): x^52 m(x) mod g(x), the 52 bits and four 0 bits, most significant first.
inline std::vector<u8> RefParity(const u8* data, u32 len) {
  ecc_ref::Poly g;
  for (int i = 0; i <= 52; ++i) g.push_back(static_cast<u8>((0x14523043AB86ABull >> i) & 1));
  ecc_ref::Bits msg;
  ecc_ref::append_msb_first(msg, data, len);
  ecc_ref::Bits r = ecc_ref::high_first(ecc_ref::remainder(msg, g));
  r.insert(r.end(), 4, 0);
  return ecc_ref::pack_msb_first(r);
}

inline void PutParities(std::vector<u8>& p) {
  for (u32 k = 0; k < 4; ++k) {
    const auto e = RefParity(&p[519 * k], 512);
    std::copy(e.begin(), e.end(), p.begin() + 519 * k + 512);
  }
  const auto e = RefParity(&p[2076], 29);
  std::copy(e.begin(), e.end(), p.begin() + 2105);
}

// A socket's table page for its bad blocks: 0x3F at 2b + 1 + 7 (b / 256) for b < 1024.
inline std::vector<u8> RefTablePage(const std::vector<u32>& bad) {
  std::vector<u8> p(2112, 0xFF);
  for (u32 b : bad)
    if (b < 1024) p[2 * b + 1 + 7 * (b / 256)] = 0x3F;
  std::fill(p.begin() + 2084, p.begin() + 2086, 0xBB);
  std::fill(p.begin() + 2086, p.begin() + 2088, 0xAC);
  PutParities(p);
  return p;
}

// The signature page with the parities the format writes as constants.
inline std::vector<u8> SignaturePage() {
  std::vector<u8> p(2112, 0xFF);
  p[3] = 0x00;
  const std::vector<std::pair<u32, std::vector<u8>>> fixed = {
      {28, {0xBB, 0xBB, 0xAC, 0xAC}},
      {512, {0x9E, 0x4B, 0x78, 0x80, 0x5E, 0x19, 0xA0}},
      {1031, {0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80}},
      {1550, {0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80}},
      {2069, {0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80}},
      {2105, {0x13, 0x42, 0xA4, 0x88, 0xA1, 0x01, 0xD0}},
  };
  for (const auto& [at, bytes] : fixed) std::copy(bytes.begin(), bytes.end(), p.begin() + at);
  return p;
}

}  // namespace l5000
