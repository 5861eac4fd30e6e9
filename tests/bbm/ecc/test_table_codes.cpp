// The controller Hamming codes as the partition schemes with "Bbt0"/"1tbB" table pages use
// them: the values their table pages depend on.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/ecc_mx31.h"

namespace {

TEST(TableCodes, TheValuesTheTablePagesDependOn) {
  const u8 bbt[3] = {'B', 'b', 't'};
  const u8 tb1[3] = {'1', 't', 'b'};
  const u8 ff[3] = {0xFF, 0xFF, 0xFF};
  EXPECT_EQ(make_ecc_3byte(bbt), 0x1AAu);
  EXPECT_EQ(make_ecc_3byte(tb1), 0x30Cu);
  EXPECT_EQ(make_ecc_3byte(ff), 0x3FFu);
  EXPECT_EQ(make_ecc_512byte(std::vector<u8>(512, 0xFF).data()), 0xFFFFFFu);
  EXPECT_EQ(make_ecc_512byte(std::vector<u8>(512, 0x00).data()), 0xFFFFFFu);
}

}  // namespace
