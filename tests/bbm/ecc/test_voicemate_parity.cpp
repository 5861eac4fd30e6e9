// The Voicemate2 parity code, checked against its definition computed byte group by byte group
// (ecc_ref::voicemate_parity).
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/voicemate_parity.h"
#include "ecc_reference.h"

namespace {

u32 Reference(const std::vector<u8>& d) { return ecc_ref::voicemate_parity(d.data(), d.size()); }

TEST(VoicemateParity, ErasedBytesGiveZero) {
  const std::vector<u8> ff(128, 0xFF);
  EXPECT_EQ(tools_calculate_ecc(ff.data(), 4), 0u);
  EXPECT_EQ(tools_calculate_ecc(ff.data(), 128), 0u);
}

TEST(VoicemateParity, KnownWords) {
  // One set bit in byte 0: x = 01; every zero[k] is odd, every one[k] even.
  std::vector<u8> d(4, 0);
  d[0] = 0x01;
  // rl = 1010 0000 (zero[0], zero[1]); c = bit 7, 5, 3; reversed: rl 05, c 0x15.
  EXPECT_EQ(tools_calculate_ecc(d.data(), 4), 0x00150005u);
  // An address word 0x00004000 (block 1 of 16 KiB blocks): byte 2 = 0x40.
  const std::vector<u8> a = {0x00, 0x00, 0x40, 0x00};
  EXPECT_EQ(tools_calculate_ecc(a.data(), 4), Reference(a));
}

TEST(VoicemateParity, MatchesTheDefinition) {
  for (u32 seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    const std::vector<u8> d = ecc_ref::random_bytes(128, seed);
    EXPECT_EQ(tools_calculate_ecc(d.data(), 128), Reference(d));
    const std::vector<u8> w(d.begin(), d.begin() + 4);
    EXPECT_EQ(tools_calculate_ecc(w.data(), 4), Reference(w));
  }
}

}  // namespace
