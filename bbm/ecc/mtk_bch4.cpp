#include "bbm/ecc/mtk_bch4.h"

#include <array>

#include "bbm/ecc/bch_lfsr.h"

namespace bbm::ecc {

namespace {

constexpr u32 kBits = 52;
constexpr u32 kWords = bch_lfsr::register_words(kBits);

const u32* Tables() {
  static const std::array<u32, bch_lfsr::table_words(kWords)> tables = [] {
    std::array<u8, kBits> coef{};
    for (u32 i = 0; i < kBits; ++i) coef[i] = static_cast<u8>((kMtkBch4Generator >> i) & 1);
    u32 low[kWords];
    bch_lfsr::pack_low(coef.data(), kBits, kWords, low);
    std::array<u32, bch_lfsr::table_words(kWords)> t{};
    bch_lfsr::build_lane_tables(low, kWords, t.data());
    return t;
  }();
  return tables.data();
}

}  // namespace

void MtkBch4Parity(u8* sector) {
  u32 reg[kWords] = {};
  // Each byte from its least significant bit: the bytes' bit orders reversed, first byte on top.
  bch_lfsr::feed_words(reg, kWords, Tables(), sector, 520 / 4, [](const u8* p) {
    return u32{bch_lfsr::reverse8(p[0])} << 24 | u32{bch_lfsr::reverse8(p[1])} << 16 |
           u32{bch_lfsr::reverse8(p[2])} << 8 | bch_lfsr::reverse8(p[3]);
  });
  for (u32 j = 0; j < 6; ++j) sector[520 + j] = bch_lfsr::reverse8(bch_lfsr::register_byte(reg, j));
  sector[526] = static_cast<u8>((sector[526] & 0xF0) |
                                (bch_lfsr::reverse8(bch_lfsr::register_byte(reg, 6)) & 0x0F));
}

}  // namespace bbm::ecc
