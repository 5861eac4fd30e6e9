/*
 * Divides the message by the generator in a shift register whose eight constant multiplications
 * use column matrices built at compile time. CalculateECC inverts and right-aligns the data, runs
 * Encode over it and packs the complemented register.
 */
#include "bbm/ecc/sony_rs.h"

namespace sony_rs {

namespace {

constexpr u32 kPoly = 0x409;

// Column i of the matrix of multiplication by c: c alpha^i.
constexpr std::array<u16, 10> Columns(u16 c) {
  std::array<u16, 10> col{};
  u32 v = c;
  for (u32 i = 0; i < 10; ++i) {
    col[i] = static_cast<u16>(v);
    v <<= 1;
    // After the shift v is below 0x800, so one XOR clears bit 10: 0x200 becomes 0x400, then 0x009.
    if (v & 0x400u) v ^= kPoly;
  }
  return col;
}

constexpr std::array<std::array<u16, 10>, 8> MakeMatrices() {
  std::array<std::array<u16, 10>, 8> m{};
  for (u32 k = 0; k < 8; ++k) m[k] = Columns(kGenerator[k]);
  return m;
}

constexpr auto kMatrices = MakeMatrices();

// f g_k: the columns of the set bits of f, added.
u16 Times(u32 k, u16 f) {
  u16 p = 0;
  for (u32 i = 0; i < 10; ++i)
    if ((f >> i) & 1u) p = static_cast<u16>(p ^ kMatrices[k][i]);
  return p;
}

}  // namespace

std::array<u16, 8> Encode(const u16* symbols, u32 n) {
  std::array<u16, 8> r{};
  for (u32 i = 0; i < n; ++i) {
    const u16 f = static_cast<u16>((symbols[i] ^ r[7]) & 0x3FF);
    // Runs downwards so that r[k - 1] still holds its value from before this symbol.
    for (u32 k = 7; k > 0; --k) r[k] = static_cast<u16>(r[k - 1] ^ Times(k, f));
    r[0] = Times(0, f);
  }
  return r;
}

void CalculateECC(u8* ecc, const u8* data, u32 len) {
  std::array<u16, kDataBytes> symbols{};
  const u32 n = len < kDataBytes ? len : kDataBytes;
  for (u32 i = 0; i < n; ++i) symbols[kDataBytes - n + i] = static_cast<u16>(data[i] ^ 0xFF);
  const std::array<u16, 8> r = Encode(symbols.data(), kDataBytes);
  for (u32 i = 0; i < kCodeBytes; ++i) ecc[i] = 0;
  for (u32 bit = 0; bit < 80; ++bit) {
    // Bit 10 of the stream is bit 0 of ~r[6] and lands in bit 2 of ecc[1].
    const u32 v = (~r[7 - bit / 10] >> (bit % 10)) & 1u;
    ecc[bit / 8] = static_cast<u8>(ecc[bit / 8] | (v << (bit % 8)));
  }
}

}  // namespace sony_rs
