#include "bbm/ecc/nfc_rs9.h"

#include <array>

namespace nfc_rs9 {

namespace {

constexpr u32 kOrder = 511;
constexpr u32 kPoly = 0x211;  // x^9 + x^4 + 1
constexpr u32 kRoots = 8;

struct Tables {
  std::array<u16, kOrder> exp{};
  std::array<u16, kOrder + 1> log{};
  std::array<u16, kRoots> gen{};

  Tables() {
    u32 v = 1;
    for (u32 i = 0; i < kOrder; ++i) {
      exp[i] = static_cast<u16>(v);
      log[v] = static_cast<u16>(i);
      v <<= 1;
      if (v & 0x200u) v ^= kPoly;
    }
    // g(x) = prod (x + alpha^r), r = 1 .. 8, coefficients constant term first.
    std::array<u16, kRoots + 1> g{};
    g[0] = 1;
    for (u32 r = 1; r <= kRoots; ++r) {
      const u16 root = exp[r];
      for (u32 j = r; j > 0; --j) g[j] = static_cast<u16>(g[j - 1] ^ Mul(g[j], root));
      g[0] = Mul(g[0], root);
    }
    for (u32 j = 0; j < kRoots; ++j) gen[j] = g[j];
  }
  u16 Mul(u16 a, u16 b) const {
    if (a == 0 || b == 0) return 0;
    return exp[(u32{log[a]} + log[b]) % kOrder];
  }
};

const Tables& T() {
  static const Tables t;
  return t;
}

}  // namespace

u16 Exp(u32 i) { return T().exp[i % kOrder]; }
u16 Log(u16 v) { return v <= kOrder ? T().log[v] : 0; }
const u16* Generator() { return T().gen.data(); }

void Parity(const u8* message, u16* stages8) {
  const Tables& t = T();
  u16 st[kRoots] = {};
  u32 acc = 0;  // inverted message bits not yet taken, least significant first
  u32 have = 0;
  u32 next = 0;
  for (u32 n = 0; n < kSymbols; ++n) {
    while (have < 9) {
      acc |= u32{static_cast<u8>(~message[next++])} << have;
      have += 8;
    }
    const u16 sym = static_cast<u16>(acc & 0x1FFu);
    acc >>= 9;
    have -= 9;
    const u16 fb = static_cast<u16>(sym ^ st[kRoots - 1]);
    for (u32 j = kRoots - 1; j > 0; --j) st[j] = static_cast<u16>(st[j - 1] ^ t.Mul(fb, t.gen[j]));
    st[0] = t.Mul(fb, t.gen[0]);
  }
  for (u32 j = 0; j < kRoots; ++j) stages8[j] = st[j];
}

}  // namespace nfc_rs9

void calc_spare(int t, const u16* parity, u8* out) {
  const u32 symbols = 2 * static_cast<u32>(t);
  const u32 bytes = 9 * static_cast<u32>(t) / 4;
  u64 acc = 0;
  u32 have = 0;
  u32 k = 0;
  for (u32 j = 0; j < symbols; ++j) {
    acc |= u64{parity[symbols - 1 - j] & 0x1FFu} << have;
    have += 9;
    while (have >= 8 && k < bytes) {
      out[k++] = static_cast<u8>(~acc);
      acc >>= 8;
      have -= 8;
    }
  }
  if (k < bytes) out[k] = static_cast<u8>(~acc);
}

void ComputeNFC_ECC_IMX35(const u8* message, u8* code) {
  u16 stages[8];
  nfc_rs9::Parity(message, stages);
  calc_spare(4, stages, code);
}
