#include "bbm/ecc/bch18_sector.h"

#include <cstring>

bool Bch18Sector::Init() { return code_.ready() || code_.Init(14, 18, 0x402B); }

void Bch18Sector::Parity(const u8* data, u8* parity) const {
  if (code_.ready()) code_(data, kSectorBytes, parity);
}

void Bch18Sector::SectorPage(u8* page, u32 sectors) const {
  if (!code_.ready() || sectors == 0) return;
  // The parities first, from the sectors where they lie; then the sectors move up from the
  // last one down (each moves by 32 bytes per sector in front of it, never over one not yet
  // moved) and the parities go in behind them.
  constexpr u32 kMaxSectors = 16;
  u8 parity[kMaxSectors][kParityBytes];
  const u32 n = sectors < kMaxSectors ? sectors : kMaxSectors;
  for (u32 c = 0; c < n; ++c) Parity(page + kSectorBytes * c, parity[c]);
  for (u32 c = n; c-- > 0;) {
    if (c) std::memmove(page + kStride * c, page + kSectorBytes * c, kSectorBytes);
    std::memcpy(page + kStride * c + kSectorBytes, parity[c], kParityBytes);
  }
}
