// Reference for the MSB-first CRC-16 with a start value, by plain polynomial long division over
// GF(2) one bit at a time; it shares nothing with the module's table-driven code.
#pragma once

#include <vector>

#include "hostif/types.h"

namespace crc_ref {

// (init x^(8n) + M(x) x^16) mod (x^16 + poly): the n message bytes followed by 16 zero bits,
// the start value added to their top 16 bits.
inline u16 Crc16Msb(const std::vector<u8>& data, u16 poly, u16 init) {
  std::vector<u8> bits;
  for (u8 b : data)
    for (int i = 7; i >= 0; --i) bits.push_back((b >> i) & 1);
  bits.insert(bits.end(), 16, 0);
  for (int i = 0; i < 16; ++i) bits[i] ^= (init >> (15 - i)) & 1;
  const u32 g = 0x10000u | poly;
  for (std::size_t i = 0; i + 16 < bits.size(); ++i) {
    if (!bits[i]) continue;
    for (int k = 0; k <= 16; ++k) bits[i + k] ^= (g >> (16 - k)) & 1;
  }
  u16 rem = 0;
  for (std::size_t i = bits.size() - 16; i < bits.size(); ++i)
    rem = static_cast<u16>((rem << 1) | bits[i]);
  return rem;
}

}  // namespace crc_ref
