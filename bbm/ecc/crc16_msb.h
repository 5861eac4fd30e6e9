// CRC-16 most significant bit first, without reflection and without a final XOR: each data
// byte, from bit 7, is shifted into the top of the 16-bit register, which is reduced by the
// polynomial (x^16 implied) whenever a set bit leaves it. The start value is the caller's.
// No zero bytes are appended: the result is (init(x) x^(8n) + M(x) x^16) mod P(x) for the n
// message bytes M.
//
//   constexpr ecc::Crc16Msb kCrc(0x8005);
//   const u16 crc = kCrc(data, len, 0x4F4E);   // "123456789" -> 0x2771
//
// The byte table is built at compile time for the polynomial.
#pragma once

#include <array>

#include "hostif/types.h"

namespace ecc {

class Crc16Msb {
 public:
  constexpr explicit Crc16Msb(u16 poly) : table_(Build(poly)) {}

  // The CRC of `len` bytes at `data` from the register value `init`.
  u16 operator()(const u8* data, u32 len, u16 init) const {
    u16 r = init;
    for (u32 i = 0; i < len; ++i)
      r = static_cast<u16>((r << 8) ^ table_[static_cast<u8>((r >> 8) ^ data[i])]);
    return r;
  }

 private:
  static constexpr std::array<u16, 256> Build(u16 poly) {
    std::array<u16, 256> t{};
    for (u32 v = 0; v < 256; ++v) {
      u16 r = static_cast<u16>(v << 8);
      for (int k = 0; k < 8; ++k) r = static_cast<u16>((r & 0x8000u) ? (r << 1) ^ poly : (r << 1));
      t[v] = r;
    }
    return t;
  }

  std::array<u16, 256> table_;
};

}  // namespace ecc
