// The 16-bit-word Hamming code of a 512-byte sector: the stated vectors, and random sectors
// against the parity definition computed bit by bit here.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/ecc_genm.h"
#include "ecc_reference.h"
#include "genm_reference.h"

namespace {

using Bytes = std::vector<u8>;

Bytes Code(const Bytes& sector) {
  Bytes c(3);
  ECC_GenM(c.data(), sector.data());
  return c;
}

TEST(EccGenM, Vectors) {
  EXPECT_EQ(Code(Bytes(512, 0x00)), (Bytes{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Code(Bytes(512, 0xFF)), (Bytes{0xFF, 0xFF, 0xFF}));
  Bytes b0(512, 0x00);
  b0[0] = 0x01;
  EXPECT_EQ(Code(b0), (Bytes{0xAA, 0xAA, 0x6A}));
  Bytes b1(512, 0x00);
  b1[1] = 0x01;
  EXPECT_EQ(Code(b1), (Bytes{0xAA, 0xAA, 0xAA}));
  Bytes last(512, 0xFF);
  last[511] = 0xFE;
  EXPECT_EQ(Code(last), (Bytes{0x55, 0x55, 0xAA}));
  // The marker sector of the 1024-word control pages.
  Bytes marker(512, 0xFF);
  marker[4] = 0x01;
  marker[5] = 0xF8;
  marker[6] = marker[7] = 0x00;
  EXPECT_EQ(Code(marker), (Bytes{0xFF, 0xFF, 0x30}));
}

TEST(EccGenM, RandomSectorsFollowTheParityDefinition) {
  for (u32 seed = 1; seed <= 8; ++seed) {
    const Bytes s = ecc_ref::random_bytes(512, seed);
    EXPECT_EQ(Code(s), ecc_ref::genm_code(s.data())) << seed;
  }
}

}  // namespace
