// The Voicemate2 parity code, checked against its definition computed byte group by byte group.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/voicemate_parity.h"
#include "ecc_reference.h"

namespace {

u32 Par(u32 v) {
  u32 p = 0;
  for (; v; v >>= 1) p ^= v & 1;
  return p;
}
u8 Reverse(u8 v) {
  u8 r = 0;
  for (int i = 0; i < 8; ++i)
    if (v & (1u << i)) r = static_cast<u8>(r | (0x80u >> i));
  return r;
}

// The code as stated: one[k] and zero[k] as the XOR of their bytes, then the bit assignments.
u32 Reference(const std::vector<u8>& d, u32 index_bits) {
  u8 one[7] = {}, zero[7] = {}, x = 0;
  for (u32 i = 0; i < d.size(); ++i) {
    x ^= d[i];
    for (u32 k = 0; k < index_bits; ++k) ((i >> k) & 1 ? one[k] : zero[k]) ^= d[i];
  }
  u8 rl = 0, rh = 0;
  for (u32 k = 0; k < index_bits; ++k) {
    u8& reg = k < 4 ? rl : rh;
    const u32 hi = 7 - 2 * (k % 4);
    reg = static_cast<u8>(reg | Par(zero[k]) << hi | Par(one[k]) << (hi - 1));
  }
  const auto xb = [x](int i) { return (x >> i) & 1u; };
  const u8 c =
      static_cast<u8>((xb(0) ^ xb(2) ^ xb(4) ^ xb(6)) << 7 | (xb(1) ^ xb(3) ^ xb(5) ^ xb(7)) << 6 |
                      (xb(0) ^ xb(1) ^ xb(4) ^ xb(5)) << 5 | (xb(2) ^ xb(3) ^ xb(6) ^ xb(7)) << 4 |
                      (xb(0) ^ xb(1) ^ xb(2) ^ xb(3)) << 3 | (xb(4) ^ xb(5) ^ xb(6) ^ xb(7)) << 2);
  return u32{Reverse(c)} << 16 | u32{Reverse(rh)} << 8 | Reverse(rl);
}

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
  EXPECT_EQ(tools_calculate_ecc(a.data(), 4), Reference(a, 2));
}

TEST(VoicemateParity, MatchesTheDefinition) {
  for (u32 seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    const std::vector<u8> d = ecc_ref::random_bytes(128, seed);
    EXPECT_EQ(tools_calculate_ecc(d.data(), 128), Reference(d, 7));
    const std::vector<u8> w(d.begin(), d.begin() + 4);
    EXPECT_EQ(tools_calculate_ecc(w.data(), 4), Reference(w, 2));
  }
}

}  // namespace
