#include "bbm/ecc/flash_bbt_ecc.h"

#include <bit>
#include <cstring>

#include "bbm/ecc/nfc_rs9.h"

namespace {

// The line and column parities of 512 bytes: bit k of lpo / cpo is LPo(k) / CPo(k), of lpe /
// cpe LPe(k) / CPe(k).
struct Parities {
  u32 lpe = 0, lpo = 0, cpe = 0, cpo = 0;
  bool odd = false;  // an odd number of one bits in all
};

Parities Of512(const u8* d) {
  u32 column = 0;  // XOR of all bytes: bit j is the parity of bit j over the 512 bytes
  u32 lines = 0;   // XOR of the indexes of the bytes with odd parity
  for (u32 i = 0; i < 512; ++i) {
    column ^= d[i];
    if (std::popcount(static_cast<u32>(d[i])) & 1) lines ^= i;
  }
  Parities p;
  p.odd = std::popcount(column) & 1;
  const u32 all = p.odd ? 0x1FFu : 0;
  p.lpo = lines;
  p.lpe = (lines ^ all) & 0x1FFu;
  for (u32 k = 0; k < 3; ++k) {
    u32 set = 0;
    for (u32 j = 0; j < 8; ++j)
      if ((j >> k) & 1u) set |= 1u << j;
    const u32 o = std::popcount(column & set) & 1;
    const u32 e = std::popcount(column & ~set & 0xFFu) & 1;
    p.cpo |= o << k;
    p.cpe |= e << k;
  }
  return p;
}

}  // namespace

void Compute512_Xil(const u8* page, u8* ecc, u32 offset) {
  const Parities p = Of512(page + offset);
  u32 v = p.cpe | p.lpe << 3 | p.cpo << 12 | p.lpo << 15;
  if (!p.odd) v = ~v;
  ecc[0] = static_cast<u8>(v);
  ecc[1] = static_cast<u8>(v >> 8);
  ecc[2] = static_cast<u8>(v >> 16);
}

void Compute512_MPC8313(const u8* page, u8* ecc, u32 offset) {
  const Parities p = Of512(page + offset);
  u32 v = 0;
  for (u32 k = 0; k < 9; ++k)
    v |= ((p.lpe >> k) & 1u) << (2 * k) | ((p.lpo >> k) & 1u) << (2 * k + 1);
  for (u32 k = 0; k < 3; ++k)
    v |= ((p.cpe >> k) & 1u) << (18 + 2 * k) | ((p.cpo >> k) & 1u) << (19 + 2 * k);
  v = ~v;
  ecc[0] = static_cast<u8>(v);
  ecc[1] = static_cast<u8>(v >> 8);
  ecc[2] = static_cast<u8>(v >> 16);
}

void ComputeNFC_ECC_IMX25(const u8* page, u8* ecc, u32 offset) {
  // The i.MX35 form codes 520 bytes; a last byte 0xFF (zero once complemented) leaves the last
  // symbol with the three bits of byte 518 alone.
  u8 message[nfc_rs9::kMessageBytes];
  std::memcpy(message, page + offset, nfc_rs9::kMessageBytes - 1);
  message[nfc_rs9::kMessageBytes - 1] = 0xFF;
  ComputeNFC_ECC_IMX35(message, ecc);
}
