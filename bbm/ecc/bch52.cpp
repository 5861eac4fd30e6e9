/*
 * Computes two 52-bit BCH parities with the same word-wise shift register. TablesOf supplies the
 * lane tables of the chosen generator, the message is fed in words and then in a short tail, and
 * the left-aligned register is read out in each code's own bit order. IceraPageEcc4 applies one of
 * the codes to a whole page.
 */
#include "bbm/ecc/bch52.h"

#include <array>
#include <vector>

#include "bbm/ecc/bch_lfsr.h"
#include "hostif/types.h"

namespace bbm::ecc {

namespace {

constexpr u32 kBits = 52;
constexpr u32 kWords = bch_lfsr::register_words(kBits);
using Tables = std::array<u32, bch_lfsr::table_words(kWords)>;

// Each generator gets its own static table set, built on the first call and reused afterwards.
template <u64 G>
const u32* TablesOf() {
  static const Tables tables = [] {
    std::array<u8, kBits> coef{};
    for (u32 i = 0; i < kBits; ++i) coef[i] = static_cast<u8>((G >> i) & 1);
    u32 low[kWords];
    bch_lfsr::pack_low(coef.data(), kBits, kWords, low);
    Tables t{};
    bch_lfsr::build_lane_tables(low, kWords, t.data());
    return t;
  }();
  return tables.data();
}

// The remainder as a value: bit n = coefficient of x^n.
u64 Remainder(const u32* reg) { return (u64{reg[0]} << 20) | (reg[1] >> 12); }

}  // namespace

void IceraParity4(const u8* data, u32 length, u32* parity) {
  const u32* t = TablesOf<kIceraBch4Generator>();
  u32 reg[kWords] = {};
  // The cut matters only from 1018 bytes on: 8144 bits become 8139, fed as 254 words, one whole
  // byte and 3 bits.
  const u32 bits = length * 8 < kIceraMessageBits ? length * 8 : kIceraMessageBits;
  const u32 words = bits / 32;
  // Each byte from its least significant bit: the bytes' bit orders reversed, first byte on top.
  bch_lfsr::feed_words(reg, kWords, t, data, words, [](const u8* p) {
    return u32{bch_lfsr::reverse8(p[0])} << 24 | u32{bch_lfsr::reverse8(p[1])} << 16 |
           u32{bch_lfsr::reverse8(p[2])} << 8 | bch_lfsr::reverse8(p[3]);
  });
  for (u32 bit = words * 32; bit < bits;) {
    const u32 n = bits - bit < 8 ? bits - bit : 8;  // whole bytes, then the cut byte's low bits
    const u32 byte = bch_lfsr::reverse8(data[bit / 8]);
    // After the reversal the first stream bits are on top, so the shift keeps data bits 0 to n -
    // 1.
    bch_lfsr::feed_bits(reg, kWords, t, byte >> (8 - n), n);
    bit += n;
  }
  const u64 r = Remainder(reg);
  u64 reflected = 0;
  for (u32 k = 0; k < kBits; ++k) reflected |= ((r >> (kBits - 1 - k)) & 1u) << k;
  parity[0] = static_cast<u32>(reflected);
  parity[1] = static_cast<u32>(reflected >> 32);
}

bool IceraPageEccFits(u32 pageBytes, u32 mainBytes) {
  // Testing chunks first keeps chunks - 1 below from wrapping. A 2112-byte page with 2048 main
  // bytes has 4 chunks and just fits: 2048 + 48 + 16 = 2112.
  const u32 chunks = pageBytes / kIceraChunk;
  return chunks > 0 && mainBytes <= pageBytes &&
         u64{mainBytes} + 16u * (chunks - 1) + 16u <= pageBytes;
}

void IceraPageEcc4(u8* page, u32 pageBytes, u32 mainBytes, bool swap16) {
  if (!IceraPageEccFits(pageBytes, mainBytes)) return;
  const auto swap = [&] {
    for (u32 i = 0; i + 1 < pageBytes; i += 2) std::swap(page[i], page[i + 1]);
  };
  if (swap16) swap();
  const u32 chunks = pageBytes / kIceraChunk;
  // Keep the ascending order: the last chunk also covers parities stored for earlier chunks. On a
  // 2112-byte page it spans bytes 1584 to 2103, which include the parities at 2056, 2072 and 2088,
  // and its own goes to 2104.
  for (u32 i = 0; i < chunks; ++i) {
    u32 parity[2];
    IceraParity4(page + kIceraChunk * i, i + 1 == chunks ? kIceraLastChunk : kIceraChunk, parity);
    u8* at = page + mainBytes + 16 * i + 8;
    store_le32(at, parity[0]);
    store_le32(at + 4, parity[1]);
  }
  // The exchange is its own inverse, so the data return to their old order while the new parities
  // move into bus order.
  if (swap16) swap();
}

}  // namespace bbm::ecc

void BCH_4bits_m13(const u8* data, u8* parity, int dataBytes, int parityBytes) {
  using namespace bbm::ecc;
  u32 reg[kWords] = {};
  const u32* t = TablesOf<kMbbsBch4Generator>();
  const u32 len = dataBytes > 0 ? static_cast<u32>(dataBytes) : 0;
  bch_lfsr::feed_words(reg, kWords, t, data, len / 4, [](const u8* p) { return load_be32(p); });
  // Takes the up to three bytes left after the whole words; 518 bytes give 129 words and two
  // single bytes.
  for (u32 i = len / 4 * 4; i < len; ++i) bch_lfsr::feed_bits(reg, kWords, t, data[i], 8);
  // A parityBytes below 7 cuts the parity short, and zero or less writes nothing.
  for (int j = 0; j < parityBytes; ++j)
    parity[j] = j < 7 ? bch_lfsr::register_byte(reg, static_cast<u32>(j)) : u8{0};
}
