// A small independent Reed-Solomon reference for the tests: field arithmetic by shift and add
// (no tables), codewords evaluated by Horner's rule, and the NAND flash controller's sector
// codeword read back from a page's bytes as the controller reads it.
#pragma once

#include <vector>

#include "hostif/types.h"

namespace rs_ref {

// a * b in GF(2^m) modulo the field polynomial `poly` (bit m set).
inline u32 Mul(u32 a, u32 b, u32 m, u32 poly) {
  u32 r = 0;
  for (; b; b >>= 1) {
    if (b & 1) r ^= a;
    a <<= 1;
    if (a >> m) a ^= poly;
  }
  return r;
}

inline u32 Pow(u32 a, u32 e, u32 m, u32 poly) {
  u32 r = 1;
  while (e--) r = Mul(r, a, m, poly);
  return r;
}

// c[0] x^(n-1) + c[1] x^(n-2) + ... + c[n-1] at x.
inline u32 Eval(const std::vector<u32>& c, u32 x, u32 m, u32 poly) {
  u32 v = 0;
  for (u32 s : c) v = Mul(v, x, m, poly) ^ s;
  return v;
}

// Whether the codeword vanishes at alpha^first .. alpha^(first + roots - 1), alpha = x (2).
inline bool AllRootsZero(const std::vector<u32>& c, u32 roots, u32 m, u32 poly, u32 first = 1) {
  for (u32 j = first; j < first + roots; ++j)
    if (Eval(c, Pow(2, j, m, poly), m, poly) != 0) return false;
  return true;
}

// The controller's GF(2^9) field: x^9 + x^4 + 1.
constexpr u32 kNfcM = 9;
constexpr u32 kNfcPoly = 0x211;

// Bits [first, first + count) of `bytes` taken least significant bit first, complemented.
inline u32 ComplementedBits(const u8* bytes, u32 first, u32 count) {
  u32 v = 0;
  for (u32 k = 0; k < count; ++k) {
    const u32 b = first + k;
    v |= (((bytes[b / 8] ^ 0xFF) >> (b % 8)) & 1u) << k;
  }
  return v;
}

// The sector codeword of a table page as the controller reads it: 462 data symbols from bytes 0
// to 518 (9 bits each, least significant bit first, the last one of 3 bits), then the eight
// parity symbols from the 9 bytes at 519, all complemented.
inline std::vector<u32> NfcCodeword(const u8* page) {
  std::vector<u32> c;
  for (u32 i = 0; i < 462; ++i) c.push_back(ComplementedBits(page, 9 * i, i < 461 ? 9 : 3));
  for (u32 j = 0; j < 8; ++j) c.push_back(ComplementedBits(page + 519, 9 * j, 9));
  return c;
}

inline bool NfcSyndromesZero(const u8* page) {
  return AllRootsZero(NfcCodeword(page), 8, kNfcM, kNfcPoly);
}

}  // namespace rs_ref
