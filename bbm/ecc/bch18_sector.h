// The 18-bit BCH sector code of the two-copy table pages: BCH over GF(2^14) with
// p(x) = x^14 + x^5 + x^3 + x + 1 (0x402B), t = 18 (generator of degree 252, the product of the
// distinct minimal polynomials of alpha^1 .. alpha^36), on 1024-byte sectors, in the bit order of
// BchParityLsb: each byte from bit 0, the first bit the highest power; parity bit q (the
// coefficient of x^(251 - q)) is bit q mod 8 of parity byte q / 8, and the upper four bits of
// byte 31 are 0.
//
// A sector page puts the parity behind each sector: sector c's 1024 data bytes at 1056 c, its 32
// parity bytes at 1056 c + 1024. A 2048-byte page becomes the 2112-byte two-sector page.
//
//   Bch18Sector code(m_api_p);
//   if (!code.Init()) Raise(553, __LINE__, kSchemeFile, "...");  // once; tables from the host
//   code.Parity(sector, parity);                                  // 32 bytes
//   code.SectorPage(page, 2);                                     // 2048 -> 2112 bytes in place
#pragma once

#include "bbm/ecc/bch_parity.h"

class Bch18Sector {
 public:
  static constexpr u32 kSectorBytes = 1024;
  static constexpr u32 kParityBytes = 32;
  static constexpr u32 kStride = kSectorBytes + kParityBytes;  // 1056

  explicit Bch18Sector(FlashProgAPI* api) : code_(api) {}

  // Builds the code's tables (host memory, kept until the object goes); false when the host has
  // no memory. Calling it again after success does nothing.
  bool Init();
  bool ready() const { return code_.ready(); }

  // The 32 parity bytes of the 1024 bytes at data; nothing before Init.
  void Parity(const u8* data, u8* parity) const;
  // Turns the first 1024 * sectors bytes of page into `sectors` sectors each followed by its
  // parity (1056 * sectors bytes), in place: every parity is taken before any byte moves. The
  // page must hold 1056 * sectors bytes; bytes behind them are left as they are. At most 16
  // sectors (16 KiB of data) are laid out; sectors from 16 on stay as they are.
  void SectorPage(u8* page, u32 sectors) const;

 private:
  BchParityLsb code_;
};
