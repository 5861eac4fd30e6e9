#include "bbm/ecc/mtk_ecc.h"

namespace {

// The parities a Hamming-style code is made of, for `n` bytes (n a power of two): `rows` has bit
// k set when the bytes whose index has bit k set hold an odd number of set bits (the XOR of
// their indexes over the odd bytes), `odd` tells whether all the bytes together do, and `all` is
// the XOR of all the bytes (the column parities come from its bits).
struct Parities {
  u32 rows = 0;
  u32 odd = 0;
  u8 all = 0;
};

Parities ParitiesOf(const u8* data, u32 n) {
  Parities p;
  for (u32 i = 0; i < n; ++i) {
    const u8 b = data[i];
    p.all ^= b;
    if (XORTable[b]) p.rows ^= i;
  }
  p.odd = XORTable[p.all];
  return p;
}

// Bit k of the result: the parity of the bits of byte x whose bit position has bit k set
// (k = 0 to 2), that is of x & 0xAA, x & 0xCC and x & 0xF0.
u32 ColumnsSet(u8 x) {
  return u32{XORTable[x & 0xAA]} | u32{XORTable[x & 0xCC]} << 1 | u32{XORTable[x & 0xF0]} << 2;
}

// Parities over the bit positions p of `n` bytes: bit k of `set` is the parity of the data bits
// whose p has bit k set, bit k of `clear` of those whose p has it clear (p has 3 + log2(n) bits).
struct PositionParities {
  u32 set = 0;
  u32 clear = 0;
};

PositionParities PositionParitiesOf(const u8* data, u32 n, u32 positionBits) {
  const Parities p = ParitiesOf(data, n);
  PositionParities r;
  r.set = ColumnsSet(p.all) | p.rows << 3;
  const u32 mask = (1u << positionBits) - 1;
  // A bit position's parity group and its complement together hold every data bit.
  r.clear = (r.set ^ (p.odd ? mask : 0u)) & mask;
  return r;
}

}  // namespace

void GetECCVal(const u8* sector, u8* ecc) {
  // 512 bytes: 12 position bits.
  const PositionParities p = PositionParitiesOf(sector, 512, 12);
  store_le32(ecc, p.clear | p.set << 16);
}

void make_ecc_256_ECC2(u8* out, const u8* data) {
  // 256 bytes: 11 position bits; each parity stored complemented.
  const PositionParities p = PositionParitiesOf(data, 256, 11);
  const u32 v = (~p.set & 0x7FFu) | (~p.clear & 0x7FFu) << 12;
  out[0] = static_cast<u8>(v >> 16);
  out[1] = static_cast<u8>(v >> 8);
  out[2] = static_cast<u8>(v);
}

void make_ecc_8_ECC2(u8* out, const u8* data) {
  // 8 bytes: 6 position bits, and a seventh that is never set (its "set" group is empty).
  const PositionParities p = PositionParitiesOf(data, 8, 7);
  const u32 v = (~p.set & 0x7Fu) | (~p.clear & 0x7Fu) << 8;
  out[0] = static_cast<u8>(v >> 8);
  out[1] = static_cast<u8>(v);
}

u16 MtkSpareSum(const u8* spare, u32 halfwords) {
  u32 sum = 0;
  for (u32 i = 0; i < halfwords; ++i) sum += load_le16(spare + 2 * i);
  return static_cast<u16>(sum);
}
