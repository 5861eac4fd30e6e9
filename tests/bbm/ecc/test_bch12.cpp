// BCH12 of the MP BBT table chunks: the stated vector, and random chunks whose message and
// parity bits form a codeword of the t = 12 code (zero syndromes) and match long division.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/bch12.h"
#include "ecc_reference.h"

namespace {

using Bytes = std::vector<u8>;

Bytes Encode(const Bytes& msg) {
  Bytes ecc(BCH12::kParityBytes + 1, 0x5C);
  BCH12::Encode(msg.data(), ecc.data());
  EXPECT_EQ(ecc.back(), 0x5C) << "wrote past the parity";
  ecc.pop_back();
  return ecc;
}

TEST(Bch12, VectorSyndromesAndLongDivision) {
  EXPECT_EQ(Encode(Bytes(518, 0xFF)),
            (Bytes{0x40, 0x3E, 0x2B, 0x9B, 0xA1, 0x82, 0x43, 0xE4, 0x56, 0x51,
                   0xD5, 0x8A, 0xCE, 0x79, 0x77, 0x4F, 0xC0, 0x0A, 0x5A, 0x60}));
  EXPECT_EQ(Encode(Bytes(518, 0)), Bytes(20, 0));
  const ecc_ref::Field f{13, 0x201b};
  const ecc_ref::Poly g = ecc_ref::bch_generator(f, 12);
  ASSERT_EQ(g.size(), 157u);
  for (u32 seed : {1u, 2u}) {
    const Bytes msg = ecc_ref::random_bytes(518, seed);
    const Bytes ecc = Encode(msg);
    ecc_ref::Bits word;
    ecc_ref::append_msb_first(word, msg.data(), msg.size());
    ecc_ref::Bits parity = ecc_ref::high_first(ecc_ref::remainder(word, g));
    parity.resize(160, 0);  // four zero bits close the last byte
    EXPECT_EQ(ecc, ecc_ref::pack_msb_first(parity));
    parity.resize(156);
    word.insert(word.end(), parity.begin(), parity.end());
    EXPECT_TRUE(ecc_ref::syndromes_zero(f, word, 12));
  }
}

}  // namespace
