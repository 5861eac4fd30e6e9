/*
 * Runs 256-byte chunks through the four-byte parity code and compares the result with literal
 * codes, then with a reference on random data.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/wsp_parity.h"
#include "ecc_reference.h"

namespace {

std::vector<u8> Code(const std::vector<u8>& d) {
  std::vector<u8> out(4);
  bbm::ecc::WspChunkParity(d.data(), out.data());
  return out;
}

TEST(WspParity, StatedVectorsAndTheDefinition) {
  std::vector<u8> zero(256, 0), ones(256, 0xFF), first(256, 0), last(256, 0), abc(256, 0);
  first[0] = 0x01;
  last[255] = 0x80;
  abc[0] = 'a';
  abc[1] = 'b';
  abc[2] = 'c';
  EXPECT_EQ(Code(zero), (std::vector<u8>{0, 0, 0, 0}));
  EXPECT_EQ(Code(ones), (std::vector<u8>{0, 0, 0, 0}));
  EXPECT_EQ(Code(first), (std::vector<u8>{0x00, 0x00, 0xFF, 0x07}));
  EXPECT_EQ(Code(last), (std::vector<u8>{0xFF, 0x07, 0x00, 0x00}));
  // The halves are little-endian: the XOR of the set bits' positions, then that of their
  // complements in 11 bits. Here the bytes contribute 3, 10 and 2, which XOR to 0x0B; ten set bits
  // make both halves equal.
  EXPECT_EQ(Code(abc), (std::vector<u8>{0x0B, 0x00, 0x0B, 0x00}));
  for (u32 seed = 1; seed <= 8; ++seed) {
    const std::vector<u8> d = ecc_ref::random_bytes(256, seed);
    EXPECT_EQ(Code(d), ecc_ref::wsp_parity(d.data())) << seed;
  }
}

}  // namespace
