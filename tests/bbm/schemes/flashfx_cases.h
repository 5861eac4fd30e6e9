// The FlashFX bad-block map page as the format states it, written out field by field, for the
// tests of the three schemes that write it.
#pragma once

#include <bit>
#include <numeric>
#include <utility>
#include <vector>

#include "relocation_cases.h"
#include "support/bbm/scheme_harness.h"

namespace ffxcases {

using Bytes = std::vector<u8>;

constexpr u32 kFree = 0xFFFFFFFF, kBad = 0x7FFFFFFE, kCopy = 0x7FFFFFFF;

// v with bit `bit` chosen for an odd number of one bits in the `width`-bit value.
inline u32 OddParity(u32 v, int bit, int width = 32) {
  if (width < 32) v &= (1u << width) - 1;
  v &= ~(1u << bit);
  return std::popcount(v) % 2 == 0 ? v | (1u << bit) : v;
}

// The header values as stored, parity bits included.
struct Header {
  u32 uba;
  u32 code;
  u32 rba;
};

// The header of the whole device: N - R, the block-size code (`code` before its parity bit,
// taken over 32 bits) and R.
inline Header DeviceHeader(u32 uba, u32 code, u32 rba) {
  return {OddParity(uba, 31), OddParity(code, 15) & 0xFFFF, OddParity(rba, 15, 16)};
}

// The map page for an 8-bit bus, or with every byte pair exchanged on a 16-bit one.
inline Bytes MapPage(const bbmtest::Geometry& g, const Header& h, u32 copy,
                     const std::vector<u32>& entries) {
  const u32 main = g.main_words * g.word_bytes();
  Bytes p(g.page_bytes(), 0xFF);
  const u8 sig[8] = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C};
  std::copy(sig, sig + 8, p.begin());
  auto le = [&](u32 at, u32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[at + i] = static_cast<u8>(v >> (8 * i));
  };
  le(8, h.uba, 4), le(12, h.code, 2), le(14, copy ? 0xFFFF : 0, 2), le(16, h.uba, 4);
  le(20, h.code, 2), le(22, main <= 512 ? 512 : 2048, 2), le(26, h.rba, 2), le(28, h.rba, 2);
  for (u32 k = 0; k < (main - 32) / 4; ++k)
    le(32 + 4 * k, k < entries.size() ? entries[k] : kFree, 4);
  if (g.bus_width == 16)
    for (std::size_t i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
  return p;
}

using relocation::WithMonahansEcc;

// Socket s's map page of copy `copy` as the scheme holds it.
template <class Scheme>
Bytes PageOf(const Scheme& x, u32 s, u32 copy) {
  return Bytes(x.m_bmpPage[s][copy].get(), x.m_bmpPage[s][copy].get() + x.m_pageBytes);
}

// The Datalight 32-bit Hamming code of `n` bytes, from its parities bit by bit: column parities
// CP0-CP5 of the XOR of all bytes, and for each byte of odd parity its index into A and its
// complement into B.
inline u32 DclReference(const u8* d, u32 n) {
  auto par = [](u32 v, u32 mask) {
    u32 p = 0;
    for (int i = 0; i < 8; ++i)
      if ((mask >> i) & 1) p ^= (v >> i) & 1;
    return p;
  };
  u32 c = 0xFF, a = 0xFFFFFFFF, b = 0xFFFFFFFF;
  for (u32 i = 0; i < n; ++i) {
    const u32 v = d[i];
    c ^= par(v, 0x55) | par(v, 0xAA) << 1 | par(v, 0x33) << 2 | par(v, 0xCC) << 3 |
         par(v, 0x0F) << 4 | par(v, 0xF0) << 5;
    if (par(v, 0xFF)) a ^= i, b ^= ~i;
  }
  u32 x = 0;
  for (int k = 0; k < 16; ++k) x |= ((a >> k) & 1) << (2 * k + 1) | ((b >> k) & 1) << (2 * k);
  return (x << 6) | (c & 0x3F);
}

inline std::vector<u32> Identity(u32 n) {
  std::vector<u32> v(n);
  std::iota(v.begin(), v.end(), 0u);
  return v;
}

// The user blocks in place, `moved` to their replacements, then the two map copies.
inline std::vector<u32> Map(u32 user, const std::vector<std::pair<u32, u32>>& moved, u32 copy0) {
  std::vector<u32> v = Identity(user);
  for (auto [b, r] : moved) v[b] = r;
  v.push_back(copy0);
  v.push_back(copy0 + 1);
  return v;
}

}  // namespace ffxcases
