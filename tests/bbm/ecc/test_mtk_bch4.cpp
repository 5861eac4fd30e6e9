#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/mtk_bch4.h"
#include "ecc_reference.h"

namespace {

const ecc_ref::Field kField{13, 0x201B};  // x^13 + x^4 + x^3 + x + 1

std::vector<u8> Reference(std::vector<u8> sector) {
  ecc_ref::mtk_bch4_sector(sector.data());
  return sector;
}

TEST(MtkBch4, GeneratorZeroSectorAndTheDefinition) {
  const ecc_ref::Poly g = ecc_ref::bch_generator(kField, 4);
  ASSERT_EQ(g.size(), 53u);
  for (u32 i = 0; i <= 52; ++i) EXPECT_EQ(g[i], (bbm::ecc::kMtkBch4Generator >> i) & 1) << i;

  std::vector<u8> zero(528, 0);
  zero[526] = 0xA5;
  zero[527] = 0x5A;
  bbm::ecc::MtkBch4Parity(zero.data());
  for (u32 b = 520; b < 526; ++b) EXPECT_EQ(zero[b], 0) << b;
  EXPECT_EQ(zero[526], 0xA0);  // the high half and byte 527 keep their value
  EXPECT_EQ(zero[527], 0x5A);

  for (u32 seed = 1; seed <= 6; ++seed) {
    std::vector<u8> s = ecc_ref::random_bytes(528, seed);
    const std::vector<u8> want = Reference(s);
    bbm::ecc::MtkBch4Parity(s.data());
    EXPECT_EQ(s, want) << seed;
    // The codeword has zero syndromes: message then parity, highest power first.
    ecc_ref::Bits word;
    ecc_ref::append_lsb_first(word, s.data(), 520);
    for (int k = 51; k >= 0; --k) word.push_back((s[526 - (k + 4) / 8] >> (7 - (k + 4) % 8)) & 1);
    EXPECT_TRUE(ecc_ref::syndromes_zero(kField, word, 4)) << seed;
  }
}

}  // namespace
