// The BCM5892 24-bit Hamming code against its table of XORs taken bit by bit, and the vectors
// of the header pages.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/ecc/bcm5892_ecc.h"
#include "bcm5892_reference.h"

namespace {

using Bytes = std::vector<u8>;

// The three stored bytes of a 512-byte chunk's code: its three low bytes complemented.
Bytes Stored(u32 r) {
  return {static_cast<u8>(~r), static_cast<u8>(~(r >> 8)), static_cast<u8>(~(r >> 16))};
}

TEST(Bcm5892Ecc, VectorsAndTheDefinition) {
  Bytes d(512, 0xFF);
  EXPECT_EQ(NANDCalcSwEcc(d.data(), 512), 0u);
  d[0] = 0xFE;
  EXPECT_EQ(Stored(NANDCalcSwEcc(d.data(), 512)), (Bytes{0xFF, 0x0F, 0x00}));
  d[0] = 0xFF, d[511] = 0xFE;
  EXPECT_EQ(Stored(NANDCalcSwEcc(d.data(), 512)), (Bytes{0x07, 0x80, 0xFF}));
  std::mt19937 rng(208);
  for (u32 n : {1u, 8u, 32u, 512u, 700u}) {  // 700: the index counts only its low 9 bits
    Bytes r(n);
    for (auto& b : r) b = static_cast<u8>(rng());
    EXPECT_EQ(NANDCalcSwEcc(r.data(), n), bcm_ref::Code(r.data(), n)) << n;
  }
}

}  // namespace
