// Reference for the MSB-first CRC-32 without augmentation, by plain polynomial long division
// over GF(2) one bit at a time; it shares nothing with the module's table-driven code.
#pragma once

#include <vector>

#include "hostif/types.h"

namespace crc_ref {

// The complement of (M(x) + F(x) x^(8n - 32)) mod (x^32 + 0x04C11DB7), where M is the n bytes
// as a polynomial (first byte highest) and F the all-ones polynomial of degree 31: the register
// preset to the complement of the first four bytes.
inline u32 Crc32MsbNoAugment(const std::vector<u8>& data) {
  std::vector<u8> bits;  // highest power first
  for (u8 b : data)
    for (int i = 7; i >= 0; --i) bits.push_back((b >> i) & 1);
  for (std::size_t i = 0; i < 32 && i < bits.size(); ++i) bits[i] ^= 1;
  const u64 poly = 0x104C11DB7ull;  // degree 32
  for (std::size_t i = 0; i + 32 < bits.size(); ++i) {
    if (!bits[i]) continue;
    for (int k = 0; k <= 32; ++k) bits[i + k] ^= (poly >> (32 - k)) & 1;
  }
  u32 rem = 0;
  const std::size_t tail = bits.size() < 32 ? bits.size() : 32;
  for (std::size_t i = bits.size() - tail; i < bits.size(); ++i) rem = (rem << 1) | bits[i];
  return ~rem;
}

}  // namespace crc_ref
