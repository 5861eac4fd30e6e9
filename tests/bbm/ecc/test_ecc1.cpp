// The 16-bit code of the two-copy table pages against a bit-by-bit reference, and the single
// flipped bit it locates.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "bbm/ecc/ecc1.h"
#include "bbm/ecc/ecc1_reference.h"

namespace {

using Chunk = std::array<u8, 256>;

u16 Reference(const Chunk& c) { return ecc1_ref::Code(c.data()); }

TEST(Ecc1, MatchesTheBitReference) {
  Chunk ff;
  ff.fill(0xFF);
  EXPECT_EQ(NandEcc1Chunk(ff.data()), 0x0000);
  Chunk zero{};
  EXPECT_EQ(NandEcc1Chunk(zero.data()), 0x0000);
  std::mt19937 rng(7);
  for (int t = 0; t < 20; ++t) {
    Chunk c;
    for (auto& b : c) b = static_cast<u8>(rng());
    EXPECT_EQ(NandEcc1Chunk(c.data()), Reference(c)) << t;
  }
  // One set bit: bits 0-10 name its index.
  Chunk one{};
  one[0x9A] = 0x20;  // bit 0x4D5
  EXPECT_EQ(NandEcc1Chunk(one.data()) & 0x7FF, 0x4D5);
  EXPECT_EQ(NandEcc1Chunk(one.data()), Reference(one));
}

TEST(Ecc1, OneCodePerChunkAndTheFlippedBitLocated) {
  std::array<u8, 512> data;
  std::mt19937 rng(3);
  for (auto& b : data) b = static_cast<u8>(rng());
  u16 code[2] = {};
  NAND_m_Ecc1Calculate(data.data(), code, 512);
  EXPECT_EQ(code[0], NandEcc1Chunk(data.data()));
  EXPECT_EQ(code[1], NandEcc1Chunk(data.data() + 256));
  for (u32 i : {0u, 1u, 7u, 1000u, 2047u}) {
    data[256 + i / 8] ^= static_cast<u8>(1u << (i % 8));
    const u32 diff = NandEcc1Chunk(data.data() + 256) ^ code[1];
    EXPECT_EQ(diff & 0x7FF, i) << i;
    data[256 + i / 8] ^= static_cast<u8>(1u << (i % 8));
  }
}

}  // namespace
