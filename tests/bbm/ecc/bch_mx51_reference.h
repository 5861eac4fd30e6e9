// Reference for the i.MX51 chunk codes, sharing no code with the module's encoder: the
// narrow-sense generator over GF(2^13) from minimal polynomials and the parity by long division
// of the message the format describes (little-endian 16-bit words, bit 15 first, inverted).
#pragma once

#include <vector>

#include "ecc_reference.h"

namespace bch_mx51_ref {

inline const ecc_ref::Field kField{13, 0x201B};

// The code by the format's words from the reference remainder.
inline std::vector<u8> Reference(const std::vector<u8>& data, int t) {
  ecc_ref::Bits msg;
  for (std::size_t h = 0; h + 1 < data.size(); h += 2) {
    const u32 w = data[h] | u32{data[h + 1]} << 8;
    for (int k = 15; k >= 0; --k) msg.push_back(static_cast<u8>(((w >> k) & 1u) ^ 1u));
  }
  const ecc_ref::Poly r = ecc_ref::remainder(msg, ecc_ref::bch_generator(kField, t));
  const u32 fill = t == 8 ? 8 : 12;
  std::vector<u8> v(r.size() + fill, 1);
  for (std::size_t k = 0; k < r.size(); ++k) v[k + fill] = static_cast<u8>(r[k] ^ 1u);
  std::vector<u8> out;
  for (std::size_t j = v.size() / 16; j-- > 0;) {
    u32 word = 0;
    for (u32 b = 0; b < 16; ++b) word |= u32{v[16 * j + b]} << b;
    out.push_back(static_cast<u8>(word));
    out.push_back(static_cast<u8>(word >> 8));
  }
  return out;
}

// The paired-skip sector code: reordered bytes read from bit 0 up, the parity's x^(8k + n) in
// byte k bit n.
inline std::vector<u8> SectorReference(const std::vector<u8>& d) {
  std::vector<u8> m;
  for (u32 i = 0; i < 512; ++i) m.push_back(d[i ^ 1u]);
  m.insert(m.end(), {d[514], d[513], d[512]});
  ecc_ref::Bits msg;
  ecc_ref::append_lsb_first(msg, m.data(), m.size());
  const ecc_ref::Poly r = ecc_ref::remainder(msg, ecc_ref::bch_generator(kField, 8));
  std::vector<u8> out(13, 0);
  for (u32 k = 0; k < 104; ++k) out[k / 8] = static_cast<u8>(out[k / 8] | (r[k] << (k % 8)));
  return out;
}

}  // namespace bch_mx51_ref
