#include "bbm/ecc/bch_mx51.h"

#include <vector>

#include "bbm/ecc/bch_lfsr.h"

namespace {

// The generators as the controller's software holds them: coefficient of x^0 first.
constexpr const char kGenT8[] =
    "110001001101111100100011101000111000001011100001110010000011000011011110000001110010100010011"
    "111101010001";
constexpr const char kGenT4[] = "11010101011000011101010111000010000011000100101000101";

class Code {
 public:
  explicit Code(const char* text) {
    std::vector<u8> coef;
    for (const char* p = text; *p; ++p) coef.push_back(static_cast<u8>(*p - '0'));
    bits_ = static_cast<u32>(coef.size()) - 1;
    words_ = bch_lfsr::register_words(bits_);
    std::vector<u32> low(words_);
    bch_lfsr::pack_low(coef.data(), bits_, words_, low.data());
    tables_.resize(bch_lfsr::table_words(words_));
    bch_lfsr::build_lane_tables(low.data(), words_, tables_.data());
  }

  // Writes the code of `bytes` bytes (a multiple of 4) with `fill` low one bits below the
  // inverted parity into `out`, (bits + fill) / 8 bytes.
  void Run(const u8* data, u32 bytes, u32 fill, u8* out) const {
    u32 reg[4] = {};
    for (u32 i = 0; i + 4 <= bytes; i += 4) {
      const u32 w0 = data[i] | u32{data[i + 1]} << 8;
      const u32 w1 = data[i + 2] | u32{data[i + 3]} << 8;
      bch_lfsr::feed32(reg, words_, tables_.data(), ~((w0 << 16) | w1));
    }
    // V bit by bit: bit k of r (coefficient of x^k) at V bit k + fill, inverted.
    const u32 total = bits_ + fill;
    std::vector<u8> v(total, 1);
    for (u32 k = 0; k < bits_; ++k) {
      const u32 q = bits_ - 1 - k;
      const u32 r = (reg[q / 32] >> (31 - q % 32)) & 1u;
      v[k + fill] = static_cast<u8>(r ^ 1u);
    }
    // Most significant 16-bit word first, each little-endian.
    const u32 words16 = total / 16;
    for (u32 j = 0; j < words16; ++j) {
      const u32 base = total - 16 * (j + 1);
      u32 word = 0;
      for (u32 b = 0; b < 16; ++b) word |= u32{v[base + b]} << b;
      out[2 * j] = static_cast<u8>(word);
      out[2 * j + 1] = static_cast<u8>(word >> 8);
    }
  }

  // The code of `bytes` bytes read each from bit 0 up (the first bit the highest power):
  // code byte k bit n is the coefficient of x^(8k + n) of the parity, not inverted.
  void RunLsbFirst(const u8* data, u32 bytes, u8* out) const {
    u32 reg[4] = {};
    u32 i = 0;
    for (; i + 4 <= bytes; i += 4)
      bch_lfsr::feed32(
          reg, words_, tables_.data(),
          u32{bch_lfsr::reverse8(data[i])} << 24 | u32{bch_lfsr::reverse8(data[i + 1])} << 16 |
              u32{bch_lfsr::reverse8(data[i + 2])} << 8 | bch_lfsr::reverse8(data[i + 3]));
    for (; i < bytes; ++i)
      bch_lfsr::feed_bits(reg, words_, tables_.data(), bch_lfsr::reverse8(data[i]), 8);
    for (u32 k = 0; k < bits_ / 8; ++k) out[k] = 0;
    for (u32 k = 0; k < bits_; ++k) {
      const u32 q = bits_ - 1 - k;
      if ((reg[q / 32] >> (31 - q % 32)) & 1u)
        out[k / 8] = static_cast<u8>(out[k / 8] | (1u << (k % 8)));
    }
  }

 private:
  u32 bits_ = 0;
  u32 words_ = 0;
  std::vector<u32> tables_;
};

const Code& T8() {
  static const Code c(kGenT8);
  return c;
}
const Code& T4() {
  static const Code c(kGenT4);
  return c;
}

}  // namespace

void ECC_Skip_MX51_14BYTE(const u8* data, u8* code) {
  T8().Run(data, 524, 8, code);
  code[14] = code[15] = 0;
}

void ECC_Skip_iMX51_8BYTE(const u8* data, u8* code) { T4().Run(data, 520, 12, code); }

void Ecc_13B_BCH(const u8* data, u8* code, int len) {
  // The sector's data bytes in exchanged pairs, then its spare bytes in reverse order.
  u8 m[515];
  const u32 n = len > 0 && len <= 515 ? static_cast<u32>(len) : 515;
  const u32 pairs = n >= 3 ? (n - 3) & ~1u : 0;
  for (u32 i = 0; i < pairs; ++i) m[i] = data[i ^ 1u];
  for (u32 i = pairs; i < n; ++i) m[i] = data[n - 1 - (i - pairs)];
  T8().RunLsbFirst(m, n, code);
}
