// The i.MX31 sector codes, checked against the bit-by-bit definition: every parity starts at 1 and
// takes the exclusive or of its bytes' bits.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/ecc_mx31.h"
#include "ecc_reference.h"

namespace {

using Bytes = std::vector<u8>;

Bytes with(Bytes d, std::size_t i, u8 v) {
  d[i] = v;
  return d;
}

TEST(EccMx31, WorkedValues) {
  const Bytes ones(512, 0xFF);
  EXPECT_EQ(make_ecc_512byte(ones.data()), 0xFFFFFFu);
  EXPECT_EQ(make_ecc_512byte(with(ones, 0, 0xFE).data()), 0xAAAAAAu);
  EXPECT_EQ(make_ecc_512byte(with(ones, 511, 0x7F).data()), 0x555555u);
  const Bytes spare = {0xFF, 0xFF, 0xFF};
  EXPECT_EQ(make_ecc_3byte(spare.data()), 0x3FFu);
  EXPECT_EQ(make_ecc_3byte(with(spare, 0, 0xFE).data()), 0x2AAu);
}

// The same routines as the i.MX table pages use them: zero-based data and their texts.
TEST(EccMx31, TablePageValues) {
  const Bytes zeros(512, 0);
  Bytes abc = zeros;
  abc[0] = 'a';
  abc[1] = 'b';
  abc[2] = 'c';
  const struct {
    Bytes data;
    u32 code;
  } k512[] = {{zeros, 0xFFFFFF}, {with(zeros, 0, 0x01), 0xAAAAAA}, {abc, 0x30FFFF}};
  for (const auto& c : k512) EXPECT_EQ(make_ecc_512byte(c.data.data()), c.code);
  const struct {
    Bytes data;
    u32 code;
  } k3[] = {{{0, 0, 0}, 0x3FF}, {{'a', 'b', 'c'}, 0xC3}, {{'B', 'b', 't'}, 0x1AA}};
  for (const auto& c : k3) EXPECT_EQ(make_ecc_3byte(c.data.data()), c.code);
}

TEST(EccMx31, CodesMatchTheParityDefinition) {
  for (u32 seed = 1; seed <= 64; ++seed) {
    const Bytes d = ecc_ref::random_bytes(512, seed);
    EXPECT_EQ(make_ecc_512byte(d.data()), ecc_ref::mx31_code(d)) << "seed " << seed;
    const Bytes s = ecc_ref::random_bytes(3, seed + 500);
    EXPECT_EQ(make_ecc_3byte(s.data()), ecc_ref::mx31_code(s)) << "seed " << seed;
  }
  // Every single bit of the spare bytes.
  for (u32 i = 0; i < 24; ++i) {
    Bytes s(3, 0);
    s[i / 8] = static_cast<u8>(1u << (i % 8));
    EXPECT_EQ(make_ecc_3byte(s.data()), ecc_ref::mx31_code(s)) << "bit " << i;
    EXPECT_LT(make_ecc_3byte(s.data()), 0x400u);
  }
}

TEST(EccMx31, ParityCodeGivesTheBitsAndTheirSum) {
  u32 out[9] = {};
  parity_code(0xB1, out);
  EXPECT_EQ(std::vector<u32>(out, out + 9), (std::vector<u32>{1, 0, 0, 0, 1, 1, 0, 1, 0}));
  parity_code(0x07, out);
  EXPECT_EQ(out[8], 1u);
}

}  // namespace
