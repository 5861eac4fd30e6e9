// The ECC-256 code of the Segger storage layer: the published vectors, a reference that counts
// the parities bit by bit from the code's definition, and the single-bit correction property.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "bbm/ecc/ecc256.h"
#include "ecc_reference.h"

namespace {

// The code word from its definition, one data bit at a time: data bit (word j, bit n), the
// words taken big-endian. Column parity i covers the bits whose n has bit i set, row parity k
// the bits whose j has bit k set; each sits at an odd position with its complement just below.
u32 ReferenceCode(const std::vector<u8>& unit) {
  u32 col[5] = {}, row[6] = {}, all = 0;
  for (u32 j = 0; j < 64; ++j)
    for (u32 n = 0; n < 32; ++n) {
      const u32 byte = 4 * j + (3 - n / 8);
      if (!((unit[byte] >> (n % 8)) & 1)) continue;
      all ^= 1;
      for (u32 i = 0; i < 5; ++i) col[i] ^= (n >> i) & 1;
      for (u32 k = 0; k < 6; ++k) row[k] ^= (j >> k) & 1;
    }
  const u32 at[11] = {19, 21, 23, 1, 3, 5, 7, 9, 11, 13, 15};
  const u32 bit[11] = {col[0], col[1], col[2], col[3], col[4], row[0],
                       row[1], row[2], row[3], row[4], row[5]};
  u32 code = 0;
  for (u32 i = 0; i < 11; ++i) code |= (bit[i] << at[i]) | ((bit[i] ^ all) << (at[i] - 1));
  return ~code & 0x00FCFFFFu;
}

std::vector<u8> Stored(u32 code) {
  std::vector<u8> out(3);
  Ecc256Store(out.data(), code);
  return out;
}

TEST(Ecc256, PublishedVectorsAndStoredBytes) {
  struct Case {
    const char* what;
    std::vector<u8> unit;
    u32 code;
    std::vector<u8> stored;
  };
  std::vector<u8> first80(256, 0), first01(256, 0);
  first80[0] = 0x80;
  first01[0] = 0x01;
  const std::vector<Case> cases = {
      {"0x80 then zeros", first80, 0x0054AAA5, {0xAA, 0xA5, 0x57}},
      {"0x01 then zeros", first01, 0x00A8AAA5, {0xAA, 0xA5, 0xAB}},
      {"erased", std::vector<u8>(256, 0xFF), 0x00FCFFFF, {0xFF, 0xFF, 0xFF}},
      {"zeros", std::vector<u8>(256, 0x00), 0x00FCFFFF, {0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Ecc256Calc(c.unit.data()), c.code);
    EXPECT_EQ(ReferenceCode(c.unit), c.code);
    EXPECT_EQ(Stored(c.code), c.stored);
  }
}

TEST(Ecc256, AgreesWithTheDefinitionAndLocatesEverySingleBitError) {
  for (u32 seed = 1; seed <= 8; ++seed) {
    const std::vector<u8> unit = ecc_ref::random_bytes(256, seed);
    const u32 code = Ecc256Calc(unit.data());
    ASSERT_EQ(code, ReferenceCode(unit)) << seed;
    EXPECT_EQ(code & 0x00030000u, 0u) << "bits 16 and 17 are always 0";
  }
  // A flipped data bit changes exactly one bit of each of the eleven pairs, and no two bits give
  // the same change: the syndrome names the bit.
  const std::vector<u8> unit = ecc_ref::random_bytes(256, 99);
  const u32 code = Ecc256Calc(unit.data());
  std::set<u32> seen;
  for (u32 i = 0; i < 2048; ++i) {
    std::vector<u8> bad = unit;
    bad[i / 8] ^= static_cast<u8>(1u << (i % 8));
    const u32 syndrome = code ^ Ecc256Calc(bad.data());
    for (u32 pair = 0; pair < 12; ++pair) {
      if (pair == 8) continue;  // bits 16, 17
      const u32 v = (syndrome >> (2 * pair)) & 3u;
      EXPECT_TRUE(v == 1 || v == 2) << "bit " << i << " pair " << pair;
    }
    EXPECT_TRUE(seen.insert(syndrome).second) << "bit " << i;
  }
}

}  // namespace
