#include "bbm/ecc/rs10_sector.h"

#include "bbm/ecc/reed_solomon.h"

namespace rs10_sector {

namespace {

constexpr u32 kSymbols = kDataBytes + kSpareBytes;
constexpr u32 kRoots = 8;

const ecc::ReedSolomon& Code() {
  static const ecc::ReedSolomon code(10, 0x409, kRoots, 1);
  return code;
}

}  // namespace

void SectorCode(const u8* data, const u8* spare, u8* code) {
  u16 symbols[kSymbols];
  auto byte = [&](u32 i) -> u8 { return i < kDataBytes ? data[i] : spare[i - kDataBytes]; };
  for (u32 i = 0; i < kSymbols; i += 2) {
    symbols[i] = byte(i + 1);
    symbols[i + 1] = byte(i);
  }
  u16 bb[kRoots];
  Code().Encode(symbols, kSymbols, bb);
  // P[0] = bb[7] first, ten bits each from the most significant, into five 16-bit words.
  u16 words[5] = {};
  for (u32 b = 0; b < 10 * kRoots; ++b) {
    const u32 bit = (bb[kRoots - 1 - b / 10] >> (9 - b % 10)) & 1u;
    words[b / 16] = static_cast<u16>(words[b / 16] | (bit << (15 - b % 16)));
  }
  for (u32 i = 0; i < 5; ++i) {
    code[2 * i] = static_cast<u8>(words[i]);
    code[2 * i + 1] = static_cast<u8>(words[i] >> 8);
  }
}

}  // namespace rs10_sector
