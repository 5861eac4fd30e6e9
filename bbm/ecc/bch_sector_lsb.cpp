#include "bbm/ecc/bch_sector_lsb.h"

#include <cstring>

namespace {

bool Supported(int t, int field) {
  return t >= 2 && t <= 40 && t % 2 == 0 && (field == 0 || field == 1);
}

}  // namespace

u32 BchSectorLsb::ParityBytes(int t, int field) {
  if (!Supported(t, field)) return 0;
  const u32 r = static_cast<u32>((field ? 14 : 13) * t);
  // Up to the next multiple of 16 above r (a whole one further when r is one), then the same
  // with 32.
  const u32 r16 = 16 * (r / 16 + 1);
  const u32 r32 = 32 * (r16 / 32 + 1);
  return r32 / 8;
}

bool BchSectorLsb::Calc(int t, u32 nbits, int field, const u8* data, u8* parity) {
  if (!Supported(t, field) || nbits == 0 || nbits % 8 || nbits > kMaxBits) return false;
  if (!code_.ready() || t != t_ || field != field_) {
    field_ = -1;
    if (!code_.Init(field ? 14 : 13, static_cast<u32>(t), field ? 0x402B : 0x201B)) return false;
    t_ = t;
    field_ = field;
  }
  const u32 bytes = ParityBytes(t, field);
  std::memset(parity, 0, bytes);
  code_(data, nbits / 8, parity);
  return true;
}
