#include "bbm/ecc/ecc_gen.h"

#include <array>
#include <bit>
#include <cstring>

u8 ecc_gen[3];

namespace {

// The line and column parities of a block: bit i of lp is LP(i), bit i of cp is CPi.
struct Parities {
  u32 lp;
  u32 cp;
};

u32 parity(u64 x) { return static_cast<u32>(std::popcount(x) & 1); }

// Eight bytes as a little-endian word (byte 0 in bits 0-7).
inline u64 load_le64(const u8* p) {
  u64 v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) {
    u64 r = 0;
    for (int i = 0; i < 8; ++i) r |= ((v >> (8 * i)) & 0xFFu) << (8 * (7 - i));
    v = r;
  }
  return v;
}

// Parities of a block of 8 * Words bytes, 64 bits at a time. Byte i of the block lies in word i / 8
// at byte position i % 8, so index bits 0-2 select a byte lane of the XOR of all words and index
// bits 3 and up select words. The words are folded pairwise, level by level: at level j the odd
// members of each pair are exactly the words whose index has bit j set.
template <u32 Words>
Parities block_parities(const u8* data) {
  constexpr u32 kLevels = std::countr_zero(Words);
  static_assert(std::has_single_bit(Words) && kLevels >= 1);
  u64 fold[Words / 2];
  u64 odd[kLevels];
  u64 acc = 0;
  for (u32 i = 0; i < Words / 2; ++i) {
    const u64 a = load_le64(data + 16 * i);
    const u64 b = load_le64(data + 16 * i + 8);
    acc ^= b;
    fold[i] = a ^ b;
  }
  odd[0] = acc;
  u32 count = Words / 2;
  for (u32 level = 1; level < kLevels; ++level) {
    acc = 0;
    for (u32 i = 0; i < count / 2; ++i) {
      acc ^= fold[2 * i + 1];
      fold[i] = fold[2 * i] ^ fold[2 * i + 1];
    }
    odd[level] = acc;
    count /= 2;
  }
  const u64 all = fold[0];

  // Byte lanes with index bit 0, 1, 2 set; bit positions of CP0..CP5 in every byte.
  constexpr u64 kLaneSet[3] = {0xFF00FF00FF00FF00u, 0xFFFF0000FFFF0000u, 0xFFFFFFFF00000000u};
  constexpr u64 kColumn[6] = {0x5555555555555555u, 0xAAAAAAAAAAAAAAAAu, 0x3333333333333333u,
                              0xCCCCCCCCCCCCCCCCu, 0x0F0F0F0F0F0F0F0Fu, 0xF0F0F0F0F0F0F0F0u};
  Parities p{0, 0};
  for (u32 k = 0; k < 3; ++k) {
    p.lp |= parity(all & ~kLaneSet[k]) << (2 * k);
    p.lp |= parity(all & kLaneSet[k]) << (2 * k + 1);
  }
  for (u32 level = 0; level < kLevels; ++level) {
    const u32 k = level + 3;
    p.lp |= parity(all ^ odd[level]) << (2 * k);
    p.lp |= parity(odd[level]) << (2 * k + 1);
  }
  for (u32 c = 0; c < 6; ++c) p.cp |= parity(all & kColumn[c]) << c;
  return p;
}

// The 512-byte code in its 3-byte layout, not complemented.
void code512(const u8* data, u8* out) {
  const Parities p = block_parities<64>(data);
  out[0] = static_cast<u8>(p.lp);
  out[1] = static_cast<u8>(p.lp >> 8);
  out[2] = static_cast<u8>((p.cp << 2) | ((p.lp >> 16) & 3u));
}

u32 bit(u32 v, u32 n) { return (v >> n) & 1u; }

// Terms of the interleaved spare image: LP00..LP15 are 0..15, CP0..CP5 are 16..21.
constexpr u8 LP(u32 n) { return static_cast<u8>(n); }
constexpr u8 CP(u32 n) { return static_cast<u8>(16 + n); }
constexpr u8 kNone = 0xFF;
// Bytes 8-13 of the spare image: four terms per byte, the pair of the highest bits first.
constexpr std::array<std::array<u8, 4>, 6> kInterleave = {{
    {LP(8), LP(6), LP(4), LP(2)},
    {LP(0), CP(4), CP(2), CP(0)},
    {LP(3), LP(1), CP(5), CP(3)},
    {CP(1), LP(14), LP(12), LP(10)},
    {kNone, kNone, LP(15), LP(13)},
    {LP(11), LP(9), LP(7), LP(5)},
}};

u32 term(const Parities& p, u8 id) {
  if (id == kNone) return 0;
  return id < 16 ? bit(p.lp, id) : bit(p.cp, id - 16u);
}

}  // namespace

int EccGen3(const u8* data, bool invert) {
  code512(data, ecc_gen);
  if (invert) {
    for (u8& b : ecc_gen) b = static_cast<u8>(~b);
  }
  return 0;
}

void EccGen_S(const u8* data, u8* out) {
  code512(data, out);
  for (int i = 0; i < 3; ++i) out[i] = static_cast<u8>(~out[i]);
}

int make_ecc_512(const u8* data) {
  code512(data, ecc_gen);
  const u32 lp = ecc_gen[0];
  ecc_gen[0] = static_cast<u8>((lp & 0xF0u) | (bit(lp, 2) << 3) | (bit(lp, 3) << 2) |
                               (bit(lp, 0) << 1) | bit(lp, 1));
  return 0;
}

void stream_split(const u16* words, u8* first, u8* second) {
  // Gathers every second bit of a 16-bit value into the low byte.
  auto gather = [](u32 v) {
    v &= 0x5555u;
    v = (v | (v >> 1)) & 0x3333u;
    v = (v | (v >> 2)) & 0x0F0Fu;
    v = (v | (v >> 4)) & 0x00FFu;
    return static_cast<u8>(v);
  };
  const u8* bytes = reinterpret_cast<const u8*>(words);
  for (u32 i = 0; i < 256; ++i) {
    const u32 w = load_le16(bytes + 2 * i);
    first[i] = gather(w >> 1);
    second[i] = gather(w);
  }
}

void yaffs_ECCCalculate(const u8* s1, const u8* s2, u8* out) {
  const Parities a = block_parities<32>(s1);
  const Parities b = block_parities<32>(s2);
  for (int i = 0; i < 16; ++i) out[i] = 0xFF;
  for (u32 byte = 0; byte < kInterleave.size(); ++byte) {
    u32 v = 0;
    for (u8 id : kInterleave[byte]) v = (v << 2) | (term(a, id) << 1) | term(b, id);
    out[8 + byte] = static_cast<u8>(v);
  }
}

void EccGen_IMI6B(const u16* words, u8* out) {
  u8 streams[512];
  stream_split(words, streams, streams + 256);
  yaffs_ECCCalculate(streams, streams + 256, out);
}
