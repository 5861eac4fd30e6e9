#include "bbm/ecc/reed_solomon.h"

#include <stdexcept>

namespace ecc {

ReedSolomon::ReedSolomon(u32 m, u32 poly, u32 nroots, u32 fcr)
    : m_(m), order_((1u << m) - 1), nroots_(nroots) {
  if (m < 2 || m > 16 || nroots == 0 || nroots >= order_ || !((poly >> m) & 1))
    throw std::invalid_argument("ReedSolomon: unsupported field or code");
  exp_.resize(order_);
  log_.assign(order_ + 1, 0);
  u32 x = 1;
  for (u32 i = 0; i < order_; ++i) {
    exp_[i] = static_cast<u16>(x);
    log_[x] = static_cast<u16>(i);
    x <<= 1;
    if (x >> m) x ^= poly;
  }
  if (x != 1) throw std::invalid_argument("ReedSolomon: the polynomial is not primitive");
  // g(x) = prod (x + alpha^(fcr + k)), built up one factor at a time; gen_ holds g_0 .. g_deg.
  std::vector<u16> g{1};
  for (u32 k = 0; k < nroots; ++k) {
    const u16 root = Exp(u64{fcr} + k);
    std::vector<u16> next(g.size() + 1, 0);
    for (std::size_t j = 0; j < g.size(); ++j) {
      next[j + 1] ^= g[j];              // x * g
      next[j] ^= Multiply(g[j], root);  // root * g
    }
    g = std::move(next);
  }
  gen_.assign(g.begin(), g.end() - 1);
}

u16 ReedSolomon::Multiply(u16 a, u16 b) const {
  if (a == 0 || b == 0) return 0;
  return exp_[(u32{log_[a]} + log_[b]) % order_];
}

void ReedSolomon::Encode(const u16* symbols, u32 n, u16* parity) const {
  std::vector<u32> glog(nroots_);
  for (u32 j = 0; j < nroots_; ++j) glog[j] = log_[gen_[j]];
  for (u32 j = 0; j < nroots_; ++j) parity[j] = 0;
  const u32 top = nroots_ - 1;
  for (u32 i = 0; i < n; ++i) {
    const u16 feedback = static_cast<u16>(symbols[i] ^ parity[top]);
    for (u32 j = top; j > 0; --j) parity[j] = parity[j - 1];
    parity[0] = 0;
    if (feedback == 0) continue;
    const u32 f = log_[feedback];
    for (u32 j = 0; j < nroots_; ++j)
      if (gen_[j]) parity[j] ^= exp_[(f + glog[j]) % order_];
  }
}

const ReedSolomon& NfcRs9() {
  static const ReedSolomon code(9, 0x211, 8, 1);
  return code;
}

void NfcRsParity(const u8* data, u32 bytes, u8* parity9) {
  const ReedSolomon& rs = NfcRs9();
  const u64 bits = u64{bytes} * 8;
  const u32 n = static_cast<u32>((bits + 8) / 9);
  std::vector<u16> symbols(n, 0);
  for (u64 b = 0; b < bits; ++b) {
    const u32 bit = ((data[b / 8] ^ 0xFF) >> (b % 8)) & 1u;
    symbols[b / 9] = static_cast<u16>(symbols[b / 9] | (bit << (b % 9)));
  }
  u16 bb[8] = {};
  rs.Encode(symbols.data(), n, bb);
  for (u32 k = 0; k < 9; ++k) parity9[k] = 0;
  for (u32 b = 0; b < 72; ++b) {
    const u32 bit = (bb[7 - b / 9] >> (b % 9)) & 1u;
    parity9[b / 8] = static_cast<u8>(parity9[b / 8] | (bit << (b % 8)));
  }
  for (u32 k = 0; k < 9; ++k) parity9[k] = static_cast<u8>(~parity9[k]);
}

}  // namespace ecc
