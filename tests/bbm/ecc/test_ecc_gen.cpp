// Hamming generators of the spare area, checked against the line/column parity definition.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "bbm/ecc/ecc_gen.h"
#include "ecc_reference.h"

namespace {

using Bytes = std::vector<u8>;

// Tests the Hamming generators for 512-byte blocks and the variant that splits 16-bit words into
// two streams. Small wrappers give the block generators one shape, data in and three bytes out,
// though two of them deliver through the shared global ecc_gen. Results are compared with parities
// counted from the definition, adjusted for inversion or bit order. The split variant is tested in
// steps: the split alone, the code of two given streams, then the whole path from words to spare
// image.
Bytes block_with_bit(std::size_t size, std::size_t byte, int bit) {
  Bytes d(size, 0);
  d[byte] = static_cast<u8>(1u << bit);
  return d;
}

// Copies the global out at once, since the next generator run overwrites it.
Bytes ecc_gen_bytes() { return Bytes(ecc_gen, ecc_gen + 3); }

// `invert` selects the complemented form of the same code, so one call with each value covers
// both.
Bytes run_eccgen3(const Bytes& d, bool invert) {
  ecc_gen[0] = ecc_gen[1] = ecc_gen[2] = 0x5C;  // so that a missing write shows
  EccGen3(d.data(), invert);
  return ecc_gen_bytes();
}
// This generator writes to the caller's buffer and leaves ecc_gen out of it, hence the local
// array.
Bytes run_eccgen_s(const Bytes& d) {
  Bytes out(3, 0x5C);
  EccGen_S(d.data(), out.data());
  return out;
}
Bytes run_make_ecc_512(const Bytes& d) {
  ecc_gen[0] = ecc_gen[1] = ecc_gen[2] = 0x5C;
  make_ecc_512(d.data());
  return ecc_gen_bytes();
}

// make_ecc_512's byte 0: bits 3..0 hold LP02, LP03, LP00, LP01.
Bytes rearranged(Bytes code) {
  const u8 b = code[0];
  // Swaps the neighbours within each low pair and keeps the high four bits. 0x55 has the low bits
  // 0101, which become 1010, so the result is 0x5A, as in the known block with bit 0 of byte 0
  // set.
  code[0] = static_cast<u8>((b & 0xF0) | (((b >> 2) & 1) << 3) | (((b >> 3) & 1) << 2) |
                            ((b & 1) << 1) | ((b >> 1) & 1));
  return code;
}

// Turns the plain reference into the form that EccGen_S and the inverted EccGen3 return.
Bytes complemented(Bytes code) {
  for (u8& b : code) b = static_cast<u8>(~b);
  return code;
}

TEST(EccGen512, KnownBlocks) {
  const Bytes zeros(512, 0);
  const Bytes ones(512, 0xFF);
  const Bytes first_bit = block_with_bit(512, 0, 0);
  // The last bit has only ones in its address, so it sets the odd parity of every pair: 0xAA in
  // each byte, or 0x55 once EccGen_S has complemented it. The first bit sets the even ones and
  // gives the opposite pattern.
  const Bytes last_bit = block_with_bit(512, 511, 7);
  struct Case {
    const char* what;
    // Each run is deferred until the loop calls it, so every row resets and reads the shared
    // global by itself.
    std::function<Bytes()> run;
    Bytes expected;
  };
  const Case cases[] = {
      {"EccGen3 inverted, zeros", [&] { return run_eccgen3(zeros, true); }, {0xFF, 0xFF, 0xFF}},
      {"EccGen_S, zeros", [&] { return run_eccgen_s(zeros); }, {0xFF, 0xFF, 0xFF}},
      {"EccGen3, zeros", [&] { return run_eccgen3(zeros, false); }, {0x00, 0x00, 0x00}},
      {"make_ecc_512, zeros", [&] { return run_make_ecc_512(zeros); }, {0x00, 0x00, 0x00}},
      {"EccGen3, all 0xFF", [&] { return run_eccgen3(ones, false); }, {0x00, 0x00, 0x00}},
      {"EccGen3 inverted, bit 0 of byte 0",
       [&] { return run_eccgen3(first_bit, true); },
       {0xAA, 0xAA, 0xAA}},
      {"EccGen3, bit 0 of byte 0",
       [&] { return run_eccgen3(first_bit, false); },
       {0x55, 0x55, 0x55}},
      {"make_ecc_512, bit 0 of byte 0",
       [&] { return run_make_ecc_512(first_bit); },
       {0x5A, 0x55, 0x55}},
      {"EccGen_S, bit 7 of byte 511", [&] { return run_eccgen_s(last_bit); }, {0x55, 0x55, 0x55}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

TEST(EccGen512, AllVariantsMatchTheParityDefinitionOnRandomData) {
  for (u32 seed = 1; seed <= 64; ++seed) {
    const Bytes d = ecc_ref::random_bytes(512, seed);
    const Bytes ref = ecc_ref::hamming512_bytes(ecc_ref::hamming_parities(d.data(), 512));
    EXPECT_EQ(run_eccgen3(d, false), ref) << "seed " << seed;
    EXPECT_EQ(run_eccgen3(d, true), complemented(ref)) << "seed " << seed;
    EXPECT_EQ(run_eccgen_s(d), complemented(ref)) << "seed " << seed;
    EXPECT_EQ(run_make_ecc_512(d), rearranged(ref)) << "seed " << seed;
  }
}

// Flipping data bit b of byte i changes exactly one parity of each pair: LP(2k + bit k of i) for
// k = 0..8 and CP(2j + bit j of b) for j = 0..2, so the change spells out the bit's address.
TEST(EccGen512, EverySingleBitFlipChangesTheCodeByItsAddress) {
  const Bytes base = ecc_ref::random_bytes(512, 77);
  const Bytes code = run_eccgen_s(base);
  for (std::size_t i = 0; i < 512; ++i) {
    for (int b = 0; b < 8; ++b) {
      Bytes d = base;
      d[i] ^= static_cast<u8>(1u << b);
      ecc_ref::HammingParities change;
      // For byte 5, binary 101, this sets LP01, LP02 and LP05, then the even parity of each higher
      // pair. Bit 6, binary 110, sets CP0, CP3 and CP5 below.
      for (int k = 0; k < 9; ++k) change.lp[2 * k + ((i >> k) & 1)] = 1;
      for (int j = 0; j < 3; ++j) change.cp[2 * j + ((b >> j) & 1)] = 1;
      const Bytes expected = ecc_ref::hamming512_bytes(change);
      const Bytes now = run_eccgen_s(d);
      for (int n = 0; n < 3; ++n) {
        // Both codes are complemented, so the XOR cancels the inversion and can be compared with
        // the plain parities.
        ASSERT_EQ(static_cast<u8>(now[n] ^ code[n]), expected[n])
            << "byte " << i << " bit " << b << " code byte " << n;
      }
    }
  }
}

// ---- 16-bit bus variant -------------------------------------------------------------------------

// Reference split, bit by bit.
void reference_split(const Bytes& words, Bytes& first, Bytes& second) {
  first.assign(256, 0);
  second.assign(256, 0);
  for (int i = 0; i < 256; ++i) {
    // Joins two bytes with the low one first, so byte 2i + 1 supplies bits 8-15 whatever the
    // host's byte order.
    const u32 w = words[2 * i] | (u32{words[2 * i + 1]} << 8);
    for (int j = 0; j < 8; ++j) {
      // Odd bits go to the first stream and even bits to the second. Bit 8 of a word is 2 * 4, so
      // it becomes bit 4 of the second stream, 0x10.
      first[i] = static_cast<u8>(first[i] | (((w >> (2 * j + 1)) & 1) << j));
      second[i] = static_cast<u8>(second[i] | (((w >> (2 * j)) & 1) << j));
    }
  }
}

// Reference spare image: bytes 8-13 as pairs (stream A's term over stream B's), highest first.
Bytes reference_spare_image(const Bytes& s1, const Bytes& s2) {
  const auto a = ecc_ref::hamming_parities(s1.data(), 256);
  const auto b = ecc_ref::hamming_parities(s2.data(), 256);
  // L is a line parity, C a column parity, and Z a place that holds 0 for both streams.
  enum Kind { L, C, Z };
  struct Term {
    Kind kind;
    int n;
  };
  // A 256-byte stream has 16 line and 6 column parities. With the two Z places they fill 6 bytes
  // of 4 terms, each term once.
  const std::array<std::array<Term, 4>, 6> layout = {{
      {{{L, 8}, {L, 6}, {L, 4}, {L, 2}}},
      {{{L, 0}, {C, 4}, {C, 2}, {C, 0}}},
      {{{L, 3}, {L, 1}, {C, 5}, {C, 3}}},
      {{{C, 1}, {L, 14}, {L, 12}, {L, 10}}},
      {{{Z, 0}, {Z, 0}, {L, 15}, {L, 13}}},
      {{{L, 11}, {L, 9}, {L, 7}, {L, 5}}},
  }};
  auto value = [](const ecc_ref::HammingParities& h, Term t) -> u32 {
    return t.kind == L ? h.lp[t.n] : t.kind == C ? h.cp[t.n] : 0;
  };
  Bytes out(16, 0xFF);
  for (int byte = 0; byte < 6; ++byte) {
    u32 v = 0;
    // Each term shifts in two bits, stream A above stream B, so the first one ends on top. In byte
    // 8, LP08 of A is bit 7 and LP08 of B is bit 6.
    for (Term t : layout[byte]) v = (v << 2) | (value(a, t) << 1) | value(b, t);
    out[8 + byte] = static_cast<u8>(v);
  }
  return out;
}

TEST(EccGenImi6b, StreamSplitSeparatesTheDataLines) {
  Bytes words(512, 0);
  Bytes first(256), second(256);
  words[0] = 0x01;  // bit 0 of w: even line D0
  stream_split(reinterpret_cast<const u16*>(words.data()), first.data(), second.data());
  EXPECT_EQ(second[0], 0x01);
  EXPECT_EQ(first[0], 0x00);
  words[0] = 0x00;
  words[1] = 0x01;  // bit 8 of w: even line D8
  stream_split(reinterpret_cast<const u16*>(words.data()), first.data(), second.data());
  EXPECT_EQ(second[0], 0x10);
  EXPECT_EQ(first[0], 0x00);

  for (u32 seed = 1; seed <= 8; ++seed) {
    words = ecc_ref::random_bytes(512, seed);
    Bytes ref_first, ref_second;
    reference_split(words, ref_first, ref_second);
    stream_split(reinterpret_cast<const u16*>(words.data()), first.data(), second.data());
    EXPECT_EQ(first, ref_first) << "seed " << seed;
    EXPECT_EQ(second, ref_second) << "seed " << seed;
  }
}

TEST(EccGenImi6b, SpareImageOfZeros) {
  const Bytes words(512, 0);
  // The 0x5C fill makes the generator prove that it sets the ten bytes outside the code to 0xFF
  // itself.
  Bytes out(16, 0x5C);
  EccGen_IMI6B(reinterpret_cast<const u16*>(words.data()), out.data());
  const Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};
  EXPECT_EQ(out, expected);
}

TEST(EccGenImi6b, MatchesTheParityDefinitionOnRandomData) {
  for (u32 seed = 1; seed <= 32; ++seed) {
    const Bytes s1 = ecc_ref::random_bytes(256, seed);
    // A different seed keeps the streams apart, so an exchange of A and B would show in the
    // result.
    const Bytes s2 = ecc_ref::random_bytes(256, seed + 1000);
    Bytes out(16, 0x5C);
    yaffs_ECCCalculate(s1.data(), s2.data(), out.data());
    EXPECT_EQ(out, reference_spare_image(s1, s2)) << "seed " << seed;

    const Bytes words = ecc_ref::random_bytes(512, seed + 2000);
    Bytes first, second;
    reference_split(words, first, second);
    // Runs split and code together from raw words, with the expected image built from the
    // reference split rather than from stream_split.
    EccGen_IMI6B(reinterpret_cast<const u16*>(words.data()), out.data());
    EXPECT_EQ(out, reference_spare_image(first, second)) << "seed " << seed;
  }
}

}  // namespace
