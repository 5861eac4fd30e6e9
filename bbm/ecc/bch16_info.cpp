#include "bbm/ecc/bch16_info.h"

namespace bch16_info {

namespace {

// A 224-bit remainder in four 64-bit words, word 0 holding x^223 .. x^160 in its top 64 bits of
// a 256-bit register whose lowest 32 bits stay zero.
using Reg = std::array<u64, 4>;

constexpr Reg Generator() {
  Reg g{};
  for (u32 i = 0; i < kParityBytes; ++i) g[i / 8] |= u64{kGenerator[i]} << (56 - 8 * (i % 8));
  return g;
}

constexpr Reg kG = Generator();

// A table of the remainder change for each value of the register's top byte: the byte-wise
// form of the bit-serial division.
struct Table {
  std::array<Reg, 256> t{};
  constexpr Table() {
    for (u32 v = 0; v < 256; ++v) {
      Reg r{};
      r[0] = u64{v} << 56;
      for (u32 bit = 0; bit < 8; ++bit) {
        const bool top = (r[0] >> 63) != 0;
        for (u32 w = 0; w < 3; ++w) r[w] = (r[w] << 1) | (r[w + 1] >> 63);
        r[3] <<= 1;
        if (top)
          for (u32 w = 0; w < 4; ++w) r[w] ^= kG[w];
      }
      t[v] = r;
    }
  }
};

const Table& Bytes() {
  static const Table table;
  return table;
}

}  // namespace

void Parity(const u8* data, u32 len, u8* parity) {
  const Table& tab = Bytes();
  Reg r{};
  for (u32 i = 0; i < len; ++i) {
    const u8 top = static_cast<u8>((r[0] >> 56) ^ data[i]);
    for (u32 w = 0; w < 3; ++w) r[w] = (r[w] << 8) | (r[w + 1] >> 56);
    r[3] <<= 8;
    for (u32 w = 0; w < 4; ++w) r[w] ^= tab.t[top][w];
  }
  for (u32 i = 0; i < kParityBytes; ++i)
    parity[i] = static_cast<u8>(r[i / 8] >> (56 - 8 * (i % 8)));
}

}  // namespace bch16_info
