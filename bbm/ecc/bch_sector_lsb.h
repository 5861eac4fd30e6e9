// The sector code of the block-0 table pages: BCH over GF(2^13) (field 0: x^13 + x^4 + x^3 + x
// + 1) or GF(2^14) (field 1: x^14 + x^5 + x^3 + x + 1), t an even number from 2 to 40, generator
// of degree r = m t (the distinct minimal polynomials of alpha .. alpha^(2t)), in the i.MX bit
// order of BchParityLsb: each byte from bit 0, the first bit the highest power; parity bit q
// (the coefficient of x^(r - 1 - q)) is bit q mod 8 of byte q / 8. The parity is written padded
// with zero bits to 16 r / 16 + 16 bits and again to the next multiple of 32 above that (t = 8 on
// GF(2^13): 13 parity bytes and 3 zero bytes).
//
// Each object keeps the tables of the last code it was asked for (host memory, released with
// the object); nothing is shared between objects.
//
//   BchSectorLsb code(m_api_p);
//   u8 parity[BchSectorLsb::kMaxParityBytes];
//   if (!code.Calc(8, 4192, 0, page, parity)) Raise(553, ...);  // 524 bytes -> 16
#pragma once

#include "bbm/ecc/bch_parity.h"

class BchSectorLsb {
 public:
  static constexpr u32 kMaxBits = 8192;       // message bits of a sector
  static constexpr u32 kMaxParityBytes = 76;  // r = 560 padded

  explicit BchSectorLsb(FlashProgAPI* api) : code_(api) {}

  // Bytes Calc writes for (t, field): the padded parity; 0 for an unsupported code.
  static u32 ParityBytes(int t, int field);
  // The parity of nbits / 8 bytes at data into parity (ParityBytes(t, field) bytes). False,
  // with nothing written, when t is not even in 2..40, field is not 0 or 1, nbits is not a
  // multiple of 8 in 8..8192, or the host has no memory for the code's tables.
  bool Calc(int t, u32 nbits, int field, const u8* data, u8* parity);

 private:
  BchParityLsb code_;
  int t_ = 0;
  int field_ = -1;
};
