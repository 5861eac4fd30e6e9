#include "bbm/ecc/bch_parity.h"

#include <cstring>

#include "bbm/ecc/bch_general.h"

bool BchParityLsb::Init(u32 m, u32 t, u32 primPoly) {
  codec_.free_bch(code_);
  code_ = nullptr;
  if (m > 15 || t > 0xFFFF) return false;
  code_ = codec_.init_bch(static_cast<int>(m), static_cast<int>(t), primPoly);
  return code_ != nullptr;
}

void BchParityLsb::operator()(const u8* data, u32 len, u8* out) const {
  if (code_) BCH_ECC_IMX::Parity(code_, data, len, out);
}

// BRCM_bch with k = 8 * len message bits (no zero bits after the data) writes the codeword's last
// ceil(r / 8) bytes: the data's last 8 * ceil(r / 8) - r bits, then the parity, right-aligned.
// Shifting those bytes left by the lead bits leaves the parity left-aligned over zero bits.
void BchParityMsbLeft(int m, int t, const u8* data, u32 len, u8* out) {
  constexpr int kMaxBytes = (14 * 40 + 7) / 8;
  u8 ecc[kMaxBytes + 1] = {};
  const long long r = static_cast<long long>(m) * t;
  const long long n = 8LL * len + r;
  const int bytes = r > 0 && r <= 8LL * kMaxBytes ? static_cast<int>((r + 7) / 8) : 1;
  // Out-of-range lengths are passed on as they stand, so that BRCM_bch refuses them.
  const int code_bits = n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
  const int data_bytes = len > 0x0FFFFFFFu ? 0x0FFFFFFF : static_cast<int>(len);
  BRCM_bch(data, ecc, m, code_bits, 8 * data_bytes, t, data_bytes, bytes);
  const int lead = 8 * bytes - static_cast<int>(r);
  for (int i = 0; i < bytes; ++i)
    out[i] = static_cast<u8>((ecc[i] << lead) | (lead ? ecc[i + 1] >> (8 - lead) : 0));
}
