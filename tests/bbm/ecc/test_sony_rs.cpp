// The SONY table code: the stated vectors, and against the general division encoder of the
// DaVinci rows (the same code with plain symbols) and zero syndromes of the reference.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/bbt_rs.h"
#include "bbm/ecc/sony_rs.h"
#include "rs10_reference.h"

namespace {

using Bytes = std::vector<u8>;

Bytes Sony(const Bytes& d) {
  Bytes ecc(10);
  sony_rs::CalculateECC(ecc.data(), d.data(), static_cast<u32>(d.size()));
  return ecc;
}

// The register r0 .. r7 from the SONY bytes (~r7 first).
std::vector<u32> Registers(const Bytes& ecc) {
  const std::vector<u32> packed = rs10_ref::Unpack(ecc);
  std::vector<u32> r(8);
  for (u32 i = 0; i < 8; ++i) r[7 - i] = packed[i] ^ 0x3FFu;
  return r;
}

TEST(SonyRs, KnownSectors) {
  Bytes counting(512), main_marker(512, 0xFF), mirror_marker(512, 0xFF);
  for (u32 i = 0; i < 512; ++i) counting[i] = static_cast<u8>(i);
  const u8 m1[] = {0x01, 0x42, 0x62, 0x74, 0x30, 0xFF, 0xFF, 0xFF};
  const u8 m2[] = {0x01, 0x31, 0x74, 0x62, 0x42, 0xFF, 0xFF, 0xFF};
  std::copy(m1, m1 + 8, main_marker.begin() + 504);
  std::copy(m2, m2 + 8, mirror_marker.begin() + 504);
  const struct {
    Bytes data;
    Bytes ecc;
  } cases[] = {
      {Bytes(512, 0xFF), Bytes(10, 0xFF)},
      {Bytes(512, 0x00), {0xAD, 0x8B, 0x78, 0xDA, 0x89, 0x58, 0xAB, 0x62, 0x27, 0x30}},
      {counting, {0x4F, 0xA6, 0x37, 0x4F, 0x1D, 0x8D, 0x16, 0x65, 0x37, 0x1B}},
      {main_marker, {0x75, 0xC9, 0xE0, 0x4D, 0xCA, 0xB4, 0xEB, 0x39, 0x17, 0x93}},
      {mirror_marker, {0x1A, 0xBA, 0x08, 0x2F, 0xE9, 0x8E, 0x15, 0x84, 0x5E, 0xBD}},
      // The marker bytes alone are the last symbols of a short code word.
      {Bytes(m1, m1 + 8), {0x75, 0xC9, 0xE0, 0x4D, 0xCA, 0xB4, 0xEB, 0x39, 0x17, 0x93}},
  };
  for (const auto& c : cases) EXPECT_EQ(Sony(c.data), c.ecc);
}

TEST(SonyRs, SameCodeAsTheDivisionEncoderAndZeroSyndromes) {
  const bbm::ecc::bbt_rs::ReedSolomonCode division;
  for (u32 seed = 1; seed <= 10; ++seed) {
    const Bytes d = ecc_ref::random_bytes(512, seed);
    const std::vector<u32> r = Registers(Sony(d));
    EXPECT_EQ(Sony(d), rs10_ref::Complemented(d.data(), 512)) << seed;
    // The division encoder over the complemented bytes gives the same r0 .. r7.
    Bytes flipped(d);
    for (u8& b : flipped) b ^= 0xFF;
    Bytes plain(10);
    division.Parity(flipped.data(), plain.data());
    EXPECT_EQ(r, rs10_ref::Unpack(plain)) << seed;
    EXPECT_TRUE(rs10_ref::SyndromesZero(std::vector<u32>(flipped.begin(), flipped.end()), r))
        << seed;
  }
}

}  // namespace
