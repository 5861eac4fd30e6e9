// Reference codecs for the ECC tests and benchmarks, written from the textbook definitions and
// sharing no code with the module's encoders: field arithmetic by shift and add, minimal
// polynomials from the conjugates of a field element, parity by bit-serial long division, and
// syndromes by evaluating the codeword polynomial. Slow and plain on purpose.
#pragma once

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

#include "hostif/types.h"

namespace ecc_ref {

// Polynomial over GF(2): entry i is the coefficient of x^i.
using Poly = std::vector<u8>;
// A bit string, the first bit being the highest power.
using Bits = std::vector<u8>;

// GF(2^m) as polynomials over GF(2) modulo the field polynomial; alpha = x.
struct Field {
  int m;
  u32 poly;

  u32 order() const { return (1u << m) - 1; }
  u32 mul(u32 a, u32 b) const {
    u32 r = 0;
    for (int i = 0; i < m; ++i) {
      if ((b >> i) & 1) r ^= a;
      a <<= 1;
      if ((a >> m) & 1) a ^= poly;
    }
    return r;
  }
  u32 alpha_pow(u64 e) const {
    u32 r = 1;
    for (u64 i = 0; i < e % order(); ++i) {
      r <<= 1;
      if ((r >> m) & 1) r ^= poly;
    }
    return r;
  }
};

inline Poly multiply(const Poly& a, const Poly& b) {
  Poly r(a.size() + b.size() - 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) r[i + j] ^= static_cast<u8>(a[i] & b[j]);
  return r;
}

// The minimal polynomial of alpha^j: the product of (x - c) over the distinct conjugates
// c = (alpha^j)^(2^i); its coefficients lie in GF(2).
inline Poly minimal_polynomial(const Field& f, u32 j) {
  std::vector<u32> p{1};
  const u32 beta = f.alpha_pow(j);
  u32 c = beta;
  do {
    std::vector<u32> q(p.size() + 1, 0);
    for (std::size_t i = 0; i < p.size(); ++i) {
      q[i + 1] ^= p[i];
      q[i] ^= f.mul(p[i], c);
    }
    p = q;
    c = f.mul(c, c);
  } while (c != beta);
  Poly out;
  for (u32 v : p) {
    if (v > 1) throw std::logic_error("minimal polynomial not binary");
    out.push_back(static_cast<u8>(v));
  }
  return out;
}

// The narrow-sense BCH generator: the product of the distinct minimal polynomials of
// alpha^1 .. alpha^(2t).
inline Poly bch_generator(const Field& f, int t) {
  Poly g{1};
  std::vector<Poly> used;
  for (int i = 1; i <= 2 * t; ++i) {
    Poly mp = minimal_polynomial(f, static_cast<u32>(i));
    if (std::find(used.begin(), used.end(), mp) != used.end()) continue;
    g = multiply(g, mp);
    used.push_back(std::move(mp));
  }
  return g;
}

// Parity of a systematic cyclic code by long division: the coefficients of
// x^deg(g) * msg(x) mod g(x), entry i the coefficient of x^i.
inline Poly remainder(const Bits& msg, const Poly& g) {
  const std::size_t p = g.size() - 1;
  Poly d(msg.size() + p, 0);
  for (std::size_t s = 0; s < msg.size(); ++s) d[d.size() - 1 - s] = msg[s];
  for (std::size_t i = d.size(); i-- > p;) {
    if (!d[i]) continue;
    for (std::size_t j = 0; j <= p; ++j) d[i - p + j] ^= g[j];
  }
  d.resize(p);
  return d;
}

// The polynomial of a codeword at x (Horner), the first bit being the highest power.
inline u32 evaluate(const Field& f, const Bits& word, u32 x) {
  u32 acc = 0;
  for (u8 b : word) acc = f.mul(acc, x) ^ b;
  return acc;
}

// True when the codeword has zero syndromes at alpha^1 .. alpha^(2t).
inline bool syndromes_zero(const Field& f, const Bits& word, int t) {
  for (int i = 1; i <= 2 * t; ++i) {
    if (evaluate(f, word, f.alpha_pow(static_cast<u64>(i))) != 0) return false;
  }
  return true;
}

// Byte strings as bit strings: each byte from bit 7 down, or from bit 0 up.
inline void append_msb_first(Bits& out, const u8* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    for (int k = 7; k >= 0; --k) out.push_back(static_cast<u8>((p[i] >> k) & 1));
}
inline void append_lsb_first(Bits& out, const u8* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    for (int k = 0; k < 8; ++k) out.push_back(static_cast<u8>((p[i] >> k) & 1));
}
// A bit string (length a multiple of 8) as bytes, each byte filled from bit 7 down or bit 0 up.
inline std::vector<u8> pack_msb_first(const Bits& bits) {
  std::vector<u8> out(bits.size() / 8, 0);
  for (std::size_t i = 0; i < bits.size(); ++i)
    out[i / 8] = static_cast<u8>(out[i / 8] | (bits[i] << (7 - i % 8)));
  return out;
}
inline std::vector<u8> pack_lsb_first(const Bits& bits) {
  std::vector<u8> out(bits.size() / 8, 0);
  for (std::size_t i = 0; i < bits.size(); ++i)
    out[i / 8] = static_cast<u8>(out[i / 8] | (bits[i] << (i % 8)));
  return out;
}

// The remainder's coefficients from x^(P-1) down to x^0.
inline Bits high_first(const Poly& r) { return Bits(r.rbegin(), r.rend()); }

inline std::vector<u8> random_bytes(std::size_t n, u32 seed) {
  std::mt19937 gen(seed);
  std::vector<u8> v(n);
  for (u8& b : v) b = static_cast<u8>(gen());
  return v;
}

// ---- Hamming ----------------------------------------------------------------------------------

// Line parities LP[0..2*bits-1] over the byte index and column parities CP[0..5] over the bit
// position, of n bytes (n = 2^bits).
struct HammingParities {
  u8 lp[18] = {};
  u8 cp[6] = {};
};

inline HammingParities hamming_parities(const u8* d, std::size_t n) {
  HammingParities h;
  int index_bits = 0;
  while ((std::size_t{1} << index_bits) < n) ++index_bits;
  // Which bit positions each column parity covers.
  static const int kColumns[6][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}, {0, 1, 4, 5},
                                     {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};
  for (std::size_t i = 0; i < n; ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      const u8 v = (d[i] >> bit) & 1;
      for (int k = 0; k < index_bits; ++k) h.lp[2 * k + ((i >> k) & 1)] ^= v;
      for (int c = 0; c < 6; ++c)
        for (int b : kColumns[c])
          if (b == bit) h.cp[c] ^= v;
    }
  }
  return h;
}

// The 3-byte layout of a 512-byte block's parities, not complemented.
inline std::vector<u8> hamming512_bytes(const HammingParities& h) {
  std::vector<u8> out(3, 0);
  for (int i = 0; i < 8; ++i) {
    out[0] = static_cast<u8>(out[0] | (h.lp[i] << i));
    out[1] = static_cast<u8>(out[1] | (h.lp[8 + i] << i));
  }
  out[2] = static_cast<u8>(h.lp[16] | (h.lp[17] << 1));
  for (int c = 0; c < 6; ++c) out[2] = static_cast<u8>(out[2] | (h.cp[c] << (2 + c)));
  return out;
}

// ---- i.MX31 sector codes ------------------------------------------------------------------------

// The i.MX31 code of n bytes (n = 512: 18 line parities; n = 3: 4) laid out as the controller keeps
// it: every parity starts at 1 and takes the exclusive or of its bytes' bits.
inline u32 mx31_code(const std::vector<u8>& d) {
  const u32 lines = d.size() == 512 ? 18 : 4;
  std::vector<u32> lp(lines, 1);
  std::vector<u32> cp(6, 1);
  for (u32 i = 0; i < d.size(); ++i) {
    u32 b[8];
    u32 p = 0;
    for (u32 j = 0; j < 8; ++j) p ^= b[j] = (d[i] >> j) & 1u;
    for (u32 k = 0; k < lines / 2; ++k) lp[2 * k + ((i >> k) & 1u)] ^= p;
    cp[0] ^= b[0] ^ b[2] ^ b[4] ^ b[6];
    cp[1] ^= b[1] ^ b[3] ^ b[5] ^ b[7];
    cp[2] ^= b[0] ^ b[1] ^ b[4] ^ b[5];
    cp[3] ^= b[2] ^ b[3] ^ b[6] ^ b[7];
    cp[4] ^= b[0] ^ b[1] ^ b[2] ^ b[3];
    cp[5] ^= b[4] ^ b[5] ^ b[6] ^ b[7];
  }
  u32 code = 0;
  u32 n = 0;
  for (u32 k = 2; k < lines; ++k) code |= lp[k] << n++;
  for (u32 c = 0; c < 6; ++c) code |= cp[c] << n++;
  code |= lp[0] << n++;
  code |= lp[1] << n;
  return code;
}

// ---- Voicemate2 parity -------------------------------------------------------------------------

// The 24-bit code of n bytes (n = 4 or 128) as stated: one[k] and zero[k] as the XOR of the bytes
// whose index has bit k set or clear, x the XOR of all; the value whose big-endian bytes are
// 00, R(c), R(rh), R(rl) (R reverses a byte's bits).
inline u32 voicemate_parity(const u8* d, std::size_t n) {
  const auto par = [](u32 v) {
    u32 p = 0;
    for (; v; v >>= 1) p ^= v & 1;
    return p;
  };
  const auto reverse = [](u8 v) {
    u8 r = 0;
    for (int i = 0; i < 8; ++i)
      if (v & (1u << i)) r = static_cast<u8>(r | (0x80u >> i));
    return r;
  };
  u32 index_bits = 0;
  while ((std::size_t{1} << index_bits) < n) ++index_bits;
  u8 one[7] = {}, zero[7] = {}, x = 0;
  for (std::size_t i = 0; i < n; ++i) {
    x ^= d[i];
    for (u32 k = 0; k < index_bits; ++k) ((i >> k) & 1 ? one[k] : zero[k]) ^= d[i];
  }
  u8 rl = 0, rh = 0;
  for (u32 k = 0; k < index_bits; ++k) {
    u8& reg = k < 4 ? rl : rh;
    const u32 hi = 7 - 2 * (k % 4);
    reg = static_cast<u8>(reg | par(zero[k]) << hi | par(one[k]) << (hi - 1));
  }
  const auto xb = [x](int i) { return (x >> i) & 1u; };
  const u8 c =
      static_cast<u8>((xb(0) ^ xb(2) ^ xb(4) ^ xb(6)) << 7 | (xb(1) ^ xb(3) ^ xb(5) ^ xb(7)) << 6 |
                      (xb(0) ^ xb(1) ^ xb(4) ^ xb(5)) << 5 | (xb(2) ^ xb(3) ^ xb(6) ^ xb(7)) << 4 |
                      (xb(0) ^ xb(1) ^ xb(2) ^ xb(3)) << 3 | (xb(4) ^ xb(5) ^ xb(6) ^ xb(7)) << 2);
  return u32{reverse(c)} << 16 | u32{reverse(rh)} << 8 | reverse(rl);
}

// ---- Reed-Solomon -------------------------------------------------------------------------------

// Parity of a Reed-Solomon code over f with the roots alpha^1 .. alpha^n, by the dividing shift
// register: the remainder of D(x) x^n divided by g(x) = (x - alpha)(x - alpha^2)...(x -
// alpha^n), the data symbols given from the highest power down; entry i is the coefficient of x^i.
inline std::vector<u32> rs_parity(const Field& f, const std::vector<u32>& data_high_first, int n) {
  std::vector<u32> g{1};
  for (int i = 1; i <= n; ++i) {
    const u32 root = f.alpha_pow(static_cast<u64>(i));
    std::vector<u32> q(g.size() + 1, 0);
    for (std::size_t k = 0; k < g.size(); ++k) {
      q[k + 1] ^= g[k];
      q[k] ^= f.mul(g[k], root);
    }
    g = q;
  }
  std::vector<u32> r(static_cast<std::size_t>(n), 0);
  for (u32 d : data_high_first) {
    const u32 feedback = d ^ r[static_cast<std::size_t>(n) - 1];
    for (std::size_t i = static_cast<std::size_t>(n) - 1; i > 0; --i)
      r[i] = r[i - 1] ^ f.mul(feedback, g[i]);
    r[0] = f.mul(feedback, g[0]);
  }
  return r;
}

// ---- MTK sector code
// -----------------------------------------------------------------------------

// GetECCVal as stated: for every data bit that is 1 at bit position p (8 x byte + bit) and every
// k from 0 to 11, toggle W bit 16 + k when bit k of p is 1, else W bit k; W little-endian.
inline std::vector<u8> mtk_sector_code(const u8* d) {
  u32 w = 0;
  for (u32 p = 0; p < 4096; ++p) {
    if (!((d[p / 8] >> (p % 8)) & 1)) continue;
    for (u32 k = 0; k < 12; ++k) w ^= 1u << ((p >> k) & 1 ? 16 + k : k);
  }
  return {static_cast<u8>(w), static_cast<u8>(w >> 8), static_cast<u8>(w >> 16),
          static_cast<u8>(w >> 24)};
}

// The ECC2 codes as stated, over n bytes with `bits` position bits (256 bytes: 11, 8 bytes: 7):
// bit k = 1 XOR the parity of the data bits whose position has bit k set, bit `high` + k = 1
// XOR the parity of those with it clear; the value's bytes most significant first (3 or 2).
inline std::vector<u8> mtk_ecc2(const u8* d, u32 n, u32 bits, u32 high) {
  u32 set = 0, clear = 0;
  for (u32 p = 0; p < 8 * n; ++p) {
    if (!((d[p / 8] >> (p % 8)) & 1)) continue;
    for (u32 k = 0; k < bits; ++k) ((p >> k) & 1 ? set : clear) ^= 1u << k;
  }
  const u32 mask = (1u << bits) - 1;
  const u32 v = (set ^ mask) | (clear ^ mask) << high;
  if (high == 12) return {static_cast<u8>(v >> 16), static_cast<u8>(v >> 8), static_cast<u8>(v)};
  return {static_cast<u8>(v >> 8), static_cast<u8>(v)};
}

// ---- WSP chunk parity ---------------------------------------------------------------------------

// The WSP parity of 256 bytes as stated: every set data bit x (8 x byte + bit) toggles E1 bit i
// when bit i of x is 1 and E0 bit i when it is 0 (i < 11); E1 low, E1 high, E0 low, E0 high.
inline std::vector<u8> wsp_parity(const u8* d) {
  u32 e1 = 0, e0 = 0;
  for (u32 x = 0; x < 2048; ++x) {
    if (!((d[x / 8] >> (x % 8)) & 1)) continue;
    for (u32 i = 0; i < 11; ++i) ((x >> i) & 1 ? e1 : e0) ^= 1u << i;
  }
  return {static_cast<u8>(e1), static_cast<u8>(e1 >> 8), static_cast<u8>(e0),
          static_cast<u8>(e0 >> 8)};
}

// ---- MTK V310 sector parity -------------------------------------------------------------------

// The 4-bit BCH parity of a 528-byte sector by long division, placed as stated: message bytes
// 0-519 least significant bit first, p_k at byte 526 - (k + 4) / 8, bit 7 - (k + 4) % 8.
inline void mtk_bch4_sector(u8* sector) {
  const Field f{13, 0x201B};
  Bits msg;
  append_lsb_first(msg, sector, 520);
  const Poly r = remainder(msg, bch_generator(f, 4));
  for (u32 b = 520; b < 526; ++b) sector[b] = 0;
  sector[526] &= 0xF0;
  for (u32 k = 0; k < 52; ++k)
    if (r[k]) sector[526 - (k + 4) / 8] |= static_cast<u8>(1u << (7 - (k + 4) % 8));
}

}  // namespace ecc_ref
