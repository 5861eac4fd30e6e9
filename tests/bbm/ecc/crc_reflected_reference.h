// Reflected CRCs by long division over GF(2), for the tests: the message as a polynomial, the
// register's initial value folded into its first 32 bits, the remainder read back in the register's
// bit order. Slow and plain on purpose; shares no code with the module's CRCs.
#pragma once

#include <vector>

#include "hostif/types.h"

namespace crc_ref {

// A reflected 32-bit CRC without final inversion: bits of each byte least significant first;
// `generator` holds the low 32 coefficients of the degree-32 generator (bit i = x^i, not
// reflected); `init` is the register's value before the first byte. The result is the register
// after the last byte.
inline u32 Reflected32(const u8* data, std::size_t len, u32 generator, u32 init) {
  // The stream: message bits in order, then 32 zero bits; the first bit is the highest power.
  std::vector<u8> s;
  for (std::size_t i = 0; i < len; ++i)
    for (int k = 0; k < 8; ++k) s.push_back(static_cast<u8>((data[i] >> k) & 1));
  s.resize(s.size() + 32, 0);
  // Register bit j meets stream bit j.
  for (int j = 0; j < 32; ++j) s[j] ^= static_cast<u8>((init >> j) & 1);
  // Long division by x^32 + generator.
  for (std::size_t i = 0; i + 32 < s.size(); ++i) {
    if (!s[i]) continue;
    s[i] = 0;
    for (int k = 0; k < 32; ++k)  // coefficient x^(31 - k) of the generator below x^32
      s[i + 1 + k] ^= static_cast<u8>((generator >> (31 - k)) & 1);
  }
  // The remainder's x^31 .. x^0 are the last 32 stream bits; register bit j holds x^(31 - j).
  u32 reg = 0;
  for (int j = 0; j < 32; ++j) reg |= u32{s[s.size() - 32 + j]} << j;
  return reg;
}

}  // namespace crc_ref
