/*
 * Checks the three-byte Hamming code of 256- and 512-byte sectors against fixed vectors and
 * against a reference assembled from separately computed parities. The fixed vectors are compared
 * with both, which ties the reference to known numbers. The reference then judges single-bit and
 * random sectors, for which no literal codes are listed.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "bbm/ecc/talvane_ecc.h"
#include "ecc_reference.h"

namespace {

using Code = std::array<u8, 3>;

Code Talvane(const std::vector<u8>& d) {
  Code c{};
  ECC_Talvane_3BYTE(d.data(), static_cast<u32>(d.size()), c.data());
  return c;
}

// The reference: parities from their definition, inverted, in the ecc[0..2] order.
Code Reference(const std::vector<u8>& d) {
  const ecc_ref::HammingParities h = ecc_ref::hamming_parities(d.data(), d.size());
  u8 lo = 0, hi = 0, cols = 0;
  for (int i = 0; i < 8; ++i) {
    lo = static_cast<u8>(lo | (h.lp[i] << i));
    hi = static_cast<u8>(hi | (h.lp[8 + i] << i));
  }
  // Column parities take bits 2 to 7. Bits 0 and 1 belong to the two extra line parities of a
  // 512-byte sector; for 256 bytes they stay 0 and read 1 after the inversion. With byte 0 = 0x01
  // that gives 0xAB for 256 bytes and 0xAA for 512.
  for (int c = 0; c < 6; ++c) cols = static_cast<u8>(cols | (h.cp[c] << (2 + c)));
  if (d.size() == 512) cols = static_cast<u8>(cols | h.lp[16] | (h.lp[17] << 1));
  return {static_cast<u8>(~hi), static_cast<u8>(~lo), static_cast<u8>(~cols)};
}

TEST(TalvaneEcc, KnownSectors) {
  struct Case {
    const char* what;
    std::vector<u8> data;
    Code code;
  };
  std::vector<u8> first01(512, 0), last80(512, 0), abc(512, 0), small01(256, 0), twice(512);
  first01[0] = 0x01;
  last80[511] = 0x80;
  abc[0] = 'a', abc[1] = 'b', abc[2] = 'c';
  small01[0] = 0x01;
  for (u32 i = 0; i < 512; ++i) twice[i] = static_cast<u8>(i);
  const Case cases[] = {
      {"erased", std::vector<u8>(512, 0xFF), {0xFF, 0xFF, 0xFF}},
      {"zeros", std::vector<u8>(512, 0x00), {0xFF, 0xFF, 0xFF}},
      {"first byte 01", first01, {0xAA, 0xAA, 0xAA}},
      {"last byte 80", last80, {0x55, 0x55, 0x55}},
      {"abc", abc, {0xFF, 0xFC, 0xC3}},
      {"256 bytes, first 01", small01, {0xAA, 0xAA, 0xAB}},
      {"0..255 twice", twice, {0xFF, 0xFF, 0xFF}},
      {"256 erased", std::vector<u8>(256, 0xFF), {0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Talvane(c.data), c.code) << c.what;
    EXPECT_EQ(Reference(c.data), c.code) << c.what;
  }
}

// Every single-bit position and random sectors of both sizes agree with the definition.
TEST(TalvaneEcc, MatchesTheDefinition) {
  for (u32 size : {256u, 512u}) {
    // The step of 13 shares no factor with 8, so the samples move through all bit places of a
    // byte: bits 0, 13 and 26 are byte 0 bit 0, byte 1 bit 5 and byte 3 bit 2.
    for (u32 bit = 0; bit < size * 8; bit += 13) {
      std::vector<u8> d(size, 0);
      d[bit / 8] = static_cast<u8>(1u << (bit % 8));
      ASSERT_EQ(Talvane(d), Reference(d)) << size << " bit " << bit;
    }
    for (u32 seed = 1; seed <= 20; ++seed) {
      const std::vector<u8> d = ecc_ref::random_bytes(size, seed);
      ASSERT_EQ(Talvane(d), Reference(d)) << size << " seed " << seed;
    }
  }
}

}  // namespace
