// BCH parity of any strength over the two bit orders the schemes' sector codes use, on the
// project's two encoders.
//
// BchParityLsb: the i.MX order (BCH_ECC_IMX) for any code (m, t) over the field of any primitive
// polynomial: bit k of data[i] is the coefficient of x^(P + 8 * len - 1 - 8i - k) (each byte from
// bit 0, the first bit the highest power), P = deg g; the coefficient of x^(P - 1 - 8j - k) of
// the parity lands in bit k of out[j], so the parity continues the data's bit stream. Bits of
// the last byte past P are 0. The code's tables come from the host once, at Init, and are
// released with the object; an encode takes no memory.
//
//   BchParityLsb code(m_api_p);
//   if (!code.Init(14, 18, 0x402B)) Raise(553, __LINE__, kSchemeFile, "...");  // once
//   code(sector, 1024, parity);                                                 // 32 bytes
//
// BchParityMsbLeft: most significant bit first over the fields of BRCM_bch (m = 13:
// x^13 + x^4 + x^3 + x + 1; m = 14: x^14 + x^12 + x^11 + x + 1), t = 1 to 40, generator degree
// r = m * t: the data bytes each from bit 7 are the message, the highest power first; out gets
// ceil(r / 8) bytes holding the r parity bits from x^(r-1) down, followed by 8 * ceil(r / 8) - r
// zero bits (the parity times x^(8 * ceil(r / 8) - r), left-aligned). Error 553 from BRCM_bch
// (through the host registered with LM_Phapi) for another m or t or when 8 * len + r exceeds
// 16384 bits; out is not written then.
//
//   u8 ecc[7];
//   BchParityMsbLeft(13, 4, sector, 512, ecc);  // 52 parity bits and 4 zero bits
#pragma once

#include "bbm/ecc/bch_imx.h"

class BchParityLsb {
 public:
  explicit BchParityLsb(FlashProgAPI* api) : codec_(api) {}
  ~BchParityLsb() { codec_.free_bch(code_); }
  BchParityLsb(const BchParityLsb&) = delete;
  BchParityLsb& operator=(const BchParityLsb&) = delete;

  // Builds the code (m, t) over the field of `primPoly` (0: BCH_ECC_IMX's default of m),
  // releasing one built before. False, with no code, when 5 <= m <= 15, t >= 1 and m * t <
  // 2^m - 1 do not hold, the polynomial is not primitive of degree m, or the host has no memory.
  bool Init(u32 m, u32 t, u32 primPoly = 0);
  bool ready() const { return code_ != nullptr; }
  // The generator's degree P (0 before Init) and the parity bytes, ceil(P / 8).
  u32 parity_bits() const { return code_ ? code_->ecc_bits : 0; }
  u32 parity_bytes() const { return (parity_bits() + 7) / 8; }

  // parity_bytes() parity bytes of the len bytes at data into out; nothing before Init.
  void operator()(const u8* data, u32 len, u8* out) const;

 private:
  mutable BCH_ECC_IMX codec_;
  bch_control* code_ = nullptr;
};

void BchParityMsbLeft(int m, int t, const u8* data, u32 len, u8* out);
