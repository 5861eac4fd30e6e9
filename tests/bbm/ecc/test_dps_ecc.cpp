// The DPS sector code of 256 words against its definition, bit by bit, and its two stated
// values.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/ecc/dps_ecc.h"
#include "dps_reference.h"

namespace {

TEST(DpsEcc, StatedValuesAndTheDefinition) {
  std::vector<u16> w(256, 0);
  EXPECT_EQ(ecc::make_ecc_256word(w.data()), 0xFFFFFFu);
  w[0] = 1;
  EXPECT_EQ(ecc::make_ecc_256word(w.data()), 0xAAAAAAu);
  std::mt19937 rng(11);
  for (int round = 0; round < 20; ++round) {
    for (u16& x : w) x = round < 16 ? 0 : static_cast<u16>(rng());
    if (round < 16) w[rng() % 256] = static_cast<u16>(1u << round);  // one bit, each position
    EXPECT_EQ(ecc::make_ecc_256word(w.data()), dps_ref::SectorCode(w)) << round;
  }
}

}  // namespace
