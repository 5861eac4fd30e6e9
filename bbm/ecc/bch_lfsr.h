// Table-driven shift register shared by the BCH encoders.
//
// The register holds the running remainder r(x) = (message so far) * x^P mod g(x), P = deg g,
// left-aligned in 32-bit words: the coefficient of x^(P-1) is bit 31 of word 0, then downwards;
// the bits below x^0 in the last word stay zero. Four tables of 256 rows, one per byte lane of a
// 32-bit step, hold the remainders (i * x^(8 * lane)) * x^P mod g for every byte value i, so 32
// message bits cost four table rows instead of 32 polynomial steps.
//
// The message is fed highest power first: bit 31 of a 32-bit step is the first (highest) bit.
#pragma once

#include <utility>

#include "hostif/types.h"

namespace bch_lfsr {

inline constexpr u32 kLaneRows = 256;

// Words of a register for `bits` parity bits.
constexpr u32 register_words(u32 bits) { return (bits + 31) / 32; }
// Words of the four lane tables of a register of `words` words.
constexpr u32 table_words(u32 words) { return 4 * kLaneRows * words; }

// The low `bits` coefficients of a generator (coef[i] is the coefficient of x^i, each 0 or 1; the
// leading coefficient coef[bits] is implied), left-aligned into `words` words like the register.
template <class Coef>
void pack_low(const Coef* coef, u32 bits, u32 words, u32* out) {
  for (u32 w = 0; w < words; ++w) out[w] = 0;
  for (u32 i = 0; i < bits; ++i) {
    if (coef[i] & 1) {
      const u32 q = bits - 1 - i;  // position from the top of the register
      out[q / 32] |= 0x80000000u >> (q % 32);
    }
  }
}

// Fills the lane tables (table_words(words) entries; lane b, byte value i is the row at
// (b * 256 + i) * words) for the generator whose low coefficients `gen_low` holds.
void build_lane_tables(const u32* gen_low, u32 words, u32* tables);

// One 32-bit step: feeds the 32 message bits of w, bit 31 first.
inline void feed32(u32* reg, u32 words, const u32* tables, u32 w) {
  w ^= reg[0];
  const u32* t0 = tables + (w & 0xFFu) * words;
  const u32* t1 = tables + (kLaneRows + ((w >> 8) & 0xFFu)) * words;
  const u32* t2 = tables + (2 * kLaneRows + ((w >> 16) & 0xFFu)) * words;
  const u32* t3 = tables + (3 * kLaneRows + (w >> 24)) * words;
  u32 j = 0;
  for (; j + 1 < words; ++j) reg[j] = reg[j + 1] ^ t0[j] ^ t1[j] ^ t2[j] ^ t3[j];
  reg[j] = t0[j] ^ t1[j] ^ t2[j] ^ t3[j];
}

namespace detail {

// One 32-bit step on a register of W words, written out word by word (J = 0 .. W-1) so that the
// register stays in machine registers.
template <u32 W, u32... J>
inline void step_fixed(u32* reg, const u32* tables, u32 w, std::integer_sequence<u32, J...>) {
  w ^= reg[0];
  const u32* t0 = tables + (w & 0xFFu) * W;
  const u32* t1 = tables + (kLaneRows + ((w >> 8) & 0xFFu)) * W;
  const u32* t2 = tables + (2 * kLaneRows + ((w >> 16) & 0xFFu)) * W;
  const u32* t3 = tables + (3 * kLaneRows + (w >> 24)) * W;
  ((reg[J] = (J + 1 < W ? reg[(J + 1) % W] : 0u) ^ t0[J] ^ t1[J] ^ t2[J] ^ t3[J]), ...);
}

// feed32 over a buffer with the register width known at compile time.
template <u32 W, class Load>
void feed_words_fixed(u32* io, const u32* tables, const u8* data, u32 count, Load load) {
  u32 reg[W];
  for (u32 j = 0; j < W; ++j) reg[j] = io[j];
  for (u32 i = 0; i < count; ++i) {
    step_fixed<W>(reg, tables, load(data + 4 * i), std::make_integer_sequence<u32, W>{});
  }
  for (u32 j = 0; j < W; ++j) io[j] = reg[j];
}

template <class Load, u32... W>
bool feed_words_dispatch(std::integer_sequence<u32, W...>, u32* reg, u32 words, const u32* tables,
                         const u8* data, u32 count, Load load) {
  return (
      (words == W + 1 ? (feed_words_fixed<W + 1>(reg, tables, data, count, load), true) : false) ||
      ...);
}

}  // namespace detail

// Registers up to this many words run with a compile-time width (up to 576 parity bits).
inline constexpr u32 kFixedWidths = 18;

// Feeds `count` 32-bit message words, word i being load(data + 4 * i) with its first bit in
// bit 31.
template <class Load>
void feed_words(u32* reg, u32 words, const u32* tables, const u8* data, u32 count, Load load) {
  if (detail::feed_words_dispatch(std::make_integer_sequence<u32, kFixedWidths>{}, reg, words,
                                  tables, data, count, load)) {
    return;
  }
  for (u32 i = 0; i < count; ++i) feed32(reg, words, tables, load(data + 4 * i));
}

// Feeds `count` (1 to 8) message bits: the low `count` bits of value, the highest one first.
inline void feed_bits(u32* reg, u32 words, const u32* tables, u32 value, u32 count) {
  const u32 idx = (reg[0] >> (32 - count)) ^ value;
  u32 j = 0;
  for (; j + 1 < words; ++j) reg[j] = (reg[j] << count) | (reg[j + 1] >> (32 - count));
  reg[j] <<= count;
  const u32* row = tables + idx * words;
  for (j = 0; j < words; ++j) reg[j] ^= row[j];
}

// Byte j of the register, counted from the top (byte 0 holds x^(P-1) .. x^(P-8), x^(P-1) in bit 7).
inline u8 register_byte(const u32* reg, u32 j) {
  return static_cast<u8>(reg[j / 4] >> (24 - 8 * (j % 4)));
}

// Bit order of a byte reversed (bit k to bit 7 - k).
constexpr u8 reverse8(u8 b) {
  u32 v = b;
  v = ((v & 0xF0u) >> 4) | ((v & 0x0Fu) << 4);
  v = ((v & 0xCCu) >> 2) | ((v & 0x33u) << 2);
  v = ((v & 0xAAu) >> 1) | ((v & 0x55u) << 1);
  return static_cast<u8>(v);
}

// The 32 bits of a word in reverse order (bit k to bit 31 - k).
constexpr u32 reverse32(u32 v) {
  v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
  v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
  v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
  v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
  return (v >> 16) | (v << 16);
}

}  // namespace bch_lfsr
