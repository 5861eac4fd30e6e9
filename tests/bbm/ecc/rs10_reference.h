// The two byte forms of the RS(520, 512) code over GF(2^10) (x^10 + x^3 + 1, roots alpha^1 ..
// alpha^8) that the table pages carry, built on the reference register of ecc_reference.h:
// the plain form (data bytes as symbols, r0 .. r7 packed least significant bit first) and the
// complemented form (symbols = bytes ^ FF, ~r7 .. ~r0 packed the same way).
#pragma once

#include <vector>

#include "ecc_reference.h"

namespace rs10_ref {

using Bytes = std::vector<u8>;

inline const ecc_ref::Field kField{10, 0x409};

// Ten-bit symbols packed least significant bit first: bit b of s[i] is bit 10 i + b.
inline Bytes Pack(const std::vector<u32>& s) {
  Bytes out(s.size() * 10 / 8, 0);
  for (u32 bit = 0; bit < out.size() * 8; ++bit)
    if ((s[bit / 10] >> (bit % 10)) & 1u)
      out[bit / 8] = static_cast<u8>(out[bit / 8] | (1u << (bit % 8)));
  return out;
}
inline std::vector<u32> Unpack(const Bytes& b) {
  std::vector<u32> s(b.size() * 8 / 10, 0);
  for (u32 bit = 0; bit < s.size() * 10; ++bit)
    s[bit / 10] |= ((b[bit / 8] >> (bit % 8)) & 1u) << (bit % 10);
  return s;
}

// The plain form of 512 bytes.
inline Bytes Plain(const u8* row) {
  return Pack(ecc_ref::rs_parity(kField, std::vector<u32>(row, row + 512), 8));
}

// The complemented form of `n` bytes, the last symbols of 512 after zero symbols.
inline Bytes Complemented(const u8* d, u32 n) {
  std::vector<u32> sym(512, 0);
  for (u32 i = 0; i < n; ++i) sym[512 - n + i] = d[i] ^ 0xFFu;
  std::vector<u32> r = ecc_ref::rs_parity(kField, sym, 8);
  std::vector<u32> packed(8);
  for (u32 i = 0; i < 8; ++i) packed[i] = ~r[7 - i] & 0x3FFu;
  return Pack(packed);
}

// Whether symbols (highest power first) followed by r7 .. r0 vanish at alpha^1 .. alpha^8.
inline bool SyndromesZero(const std::vector<u32>& symbols, const std::vector<u32>& r) {
  for (u32 i = 1; i <= 8; ++i) {
    const u32 x = kField.alpha_pow(i);
    u32 acc = 0;
    for (u32 v : symbols) acc = kField.mul(acc, x) ^ v;
    for (u32 k = 8; k-- > 0;) acc = kField.mul(acc, x) ^ r[k];
    if (acc != 0) return false;
  }
  return true;
}

}  // namespace rs10_ref
