// What the reserved-block-area table scheme tests share: the table page written out field by
// field, and the sector codes from their definitions (generators from the field polynomial and
// t, parity by long division), independent of the module's encoders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "support/bbm/scheme_harness.h"

namespace rbacases {

using Bytes = std::vector<u8>;
using Rows = std::vector<std::pair<u32, u32>>;

inline void Word(Bytes& b, std::size_t at, u32 v, bool bigEndian) {
  for (u32 i = 0; i < 4; ++i)
    b[at + i] = static_cast<u8>(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i));
}

// The table content: signature, count, next reserved block, the rows, then zero rows up to `n`
// rows in all.
inline Bytes Table(u32 sig, u32 count, u32 next, const Rows& rows, u32 n, bool bigEndian) {
  Bytes b(12 + 8 * std::size_t{n}, 0);
  Word(b, 0, sig, bigEndian);
  Word(b, 4, count, bigEndian);
  Word(b, 8, next, bigEndian);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Word(b, 12 + 8 * i, rows[i].first, bigEndian);
    Word(b, 16 + 8 * i, rows[i].second, bigEndian);
  }
  return b;
}

// The parity of a binary BCH code over GF(2^m) with `poly` and `t`, by long division, of the
// message bits `msg`, packed most significant first into `bytes` bytes (leading zero bits).
inline Bytes BchParity(int m, u32 poly, int t, const ecc_ref::Bits& msg, std::size_t bytes) {
  const ecc_ref::Field f{m, poly};
  const ecc_ref::Poly g = ecc_ref::bch_generator(f, t);
  ecc_ref::Bits bits(8 * bytes - (g.size() - 1), 0);
  const ecc_ref::Bits r = ecc_ref::high_first(ecc_ref::remainder(msg, g));
  bits.insert(bits.end(), r.begin(), r.end());
  return ecc_ref::pack_msb_first(bits);
}

// The RBALGE code: GF(2^14), t = 4, over 521 message bytes, 7 code bytes.
inline Bytes Lge25Code(const u8* msg521) {
  ecc_ref::Bits bits;
  ecc_ref::append_msb_first(bits, msg521, 521);
  return BchParity(14, 0x5803, 4, bits, 7);
}

// The BCM code: GF(2^13), t = 4, over 521 message bytes and four zero bits, 7 code bytes.
inline Bytes BcmCode(const u8* msg521) {
  ecc_ref::Bits bits;
  ecc_ref::append_msb_first(bits, msg521, 521);
  bits.insert(bits.end(), 4, 0);
  return BchParity(13, 0x201B, 4, bits, 7);
}

// Whether the 521 message bytes followed by the 7 code bytes, read most significant bit first,
// form a codeword of the t = 4 BCH code over GF(2^m) with `poly`: zero syndromes at alpha^1 ..
// alpha^8 (the BCM code's four zero bits lie at the top of its first code byte).
inline bool CodewordVanishes(int m, u32 poly, const u8* msg521, const u8* code7) {
  ecc_ref::Bits word;
  ecc_ref::append_msb_first(word, msg521, 521);
  ecc_ref::append_msb_first(word, code7, 7);
  return ecc_ref::syndromes_zero(ecc_ref::Field{m, poly}, word, 4);
}

// Every sector code of a table page (`mainBytes` main bytes, 16 spare bytes per sector) checked
// by its syndromes; the message completed with the sector's spare bytes 0 to 8 (RBALGE25) or
// nine 0xFF bytes (BCM).
inline void ExpectCodewords(const Bytes& page, u32 mainBytes, bool bcm) {
  for (u32 c = 0; c < mainBytes / 512; ++c) {
    Bytes msg(page.begin() + 512 * c, page.begin() + 512 * (c + 1));
    const auto spare = page.begin() + mainBytes + 16 * c;
    if (bcm)
      msg.insert(msg.end(), 9, 0xFF);
    else
      msg.insert(msg.end(), spare, spare + 9);
    EXPECT_TRUE(bcm ? CodewordVanishes(13, 0x201B, msg.data(), &*(spare + 9))
                    : CodewordVanishes(14, 0x5803, msg.data(), &*(spare + 9)))
        << "sector " << c;
  }
}

// A table page of the RBALGE25 and BCM formats: the content at the start of the main area (0
// after it), spare 0xFF with each 512-byte sector's code at spare bytes 16c + 9 to 16c + 15 over
// the sector and nine bytes: the sector's own spare bytes 16c to 16c + 8 (RBALGE25, `bcm` false)
// or 0xFF (BCM).
inline Bytes TablePage(const Bytes& content, u32 mainBytes, u32 spareBytes, bool bcm) {
  Bytes p(mainBytes + spareBytes, 0);
  std::copy(content.begin(), content.end(), p.begin());
  std::fill(p.begin() + mainBytes, p.end(), 0xFF);
  for (u32 c = 0; c < mainBytes / 512; ++c) {
    Bytes msg(p.begin() + 512 * c, p.begin() + 512 * (c + 1));
    const auto spare = p.begin() + mainBytes + 16 * c;
    msg.insert(msg.end(), spare, spare + 9);
    const Bytes code = bcm ? BcmCode(msg.data()) : Lge25Code(msg.data());
    std::copy(code.begin(), code.end(), spare + 9);
  }
  return p;
}

// Per socket: the physical block of logical blocks 0 .. n - 1: identity with the listed moves.
inline std::vector<u32> Map(u32 n, const Rows& moves, u32 shift = 0) {
  std::vector<u32> m(n);
  for (u32 i = 0; i < n; ++i) m[i] = i + shift;
  for (auto [logical, phys] : moves) m[logical] = phys;
  return m;
}

// Initialize errors: each geometry makes the scheme `id` raise 553 with its text.
struct InitError {
  bbmtest::Geometry g;
  std::string text;
};
inline void ExpectInitErrors(u32 id, const std::vector<InitError>& cases) {
  for (const InitError& c : cases) {
    SCOPED_TRACE(c.text);
    bbmtest::SchemeHarness h(c.g);
    h.ExpectError([&] { h.Create(id); }, 553, c.text);
  }
}
// The texts of a device too small for a fixed layout and of a page that cannot hold the table.
inline std::string TooSmall(u32 blocks, u32 rbaStart) {
  return "Device Total Blocks=" + std::to_string(blocks) +
         ": the reserved block area starts at block " + std::to_string(rbaStart) +
         ", the device needs more blocks";
}
inline std::string PageTooSmall(u32 main, u32 spare, u32 rows) {
  return "Page Size is not supported: a page of " + std::to_string(main) + " main and " +
         std::to_string(spare) + " spare bytes does not hold a table of " + std::to_string(rows) +
         " bad blocks with its sector codes";
}
// The image area the fixed layout programs from: `blocks` blocks pass Initialize, one block fewer
// is refused there (the job would otherwise leave the blocks past the area unwritten).
inline void ExpectImageArea(u32 id, bbmtest::Geometry g, u32 blocks) {
  SCOPED_TRACE("image area");
  g.img_blocks = blocks;
  bbmtest::SchemeHarness(g).Create(id);
  g.img_blocks = blocks - 1;
  bbmtest::SchemeHarness h(g);
  h.ExpectError([&] { h.Create(id); }, 553,
                "Image blks=" + std::to_string(blocks - 1) +
                    ": the reserved block area layout takes image blocks 0 to " +
                    std::to_string(blocks - 1) + ", the image area needs " +
                    std::to_string(blocks) + " blocks");
}
inline bbmtest::Geometry With(bbmtest::Geometry g, u32 imgBlocks, u32 maxBad, u32 spareWords) {
  g.img_blocks = imgBlocks;
  g.max_bad = maxBad;
  g.spare_words = spareWords;
  return g;
}

}  // namespace rbacases
