#include "bbm/ecc/pantech_rs.h"

#include "bbm/ecc/reed_solomon.h"

namespace ecc {

namespace {

const ReedSolomon& Code() {
  static const ReedSolomon rs(10, 0x409, 6, 0);
  return rs;
}

u16 Reversed8(u8 b) {
  u32 r = 0;
  for (u32 i = 0; i < 8; ++i) r |= ((b >> i) & 1u) << (7 - i);
  return static_cast<u16>(r);
}

}  // namespace

void PantechUnitParity(const u8* unit, u8* parity) {
  u16 symbols[kPantechUnitBytes];
  for (u32 i = 0; i < kPantechUnitBytes; ++i)
    symbols[i] = static_cast<u16>(Reversed8(unit[i]) << 2);
  u16 bb[6];
  Code().Encode(symbols, kPantechUnitBytes, bb);
  // R0 is the coefficient of x^5: bb[5]. Bit stream: four 0 bits, then R0 bit 0 .. R5 bit 9.
  u64 bits = 0;
  for (u32 r = 0; r < 6; ++r) {
    const u16 reg = bb[5 - r];
    for (u32 b = 0; b < 10; ++b) bits = bits << 1 | ((reg >> b) & 1u);
  }
  for (u32 i = 0; i < 8; ++i) parity[i] = static_cast<u8>(bits >> (8 * (7 - i)));
}

}  // namespace ecc
