// The ZIMG pages' 22-bit Hamming code and line-parity byte.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "bbm/ecc/stm_ecc.h"

namespace {

// The code written out from its definition: every parity as the XOR over its own set of bits.
std::array<u8, 4> Reference(const std::vector<u8>& d) {
  u32 lp[18] = {};
  u32 col[8] = {};  // parity of bit k over all bytes
  for (u32 i = 0; i < d.size(); ++i)
    for (u32 k = 0; k < 8; ++k) {
      const u32 bit = (d[i] >> k) & 1u;
      col[k] ^= bit;
      for (u32 n = 0; n < 9; ++n) lp[2 * n + ((i >> n) & 1u)] ^= bit;
    }
  const auto cp = [&](u32 mask) {
    u32 p = 0;
    for (u32 k = 0; k < 8; ++k)
      if (mask >> k & 1u) p ^= col[k];
    return p;
  };
  std::array<u8, 4> e{};
  e[0] = static_cast<u8>(lp[7] << 7 | lp[6] << 6 | lp[5] << 5 | lp[4] << 4 | lp[2] << 3 |
                         lp[3] << 2 | lp[0] << 1 | lp[1]);
  for (u32 k = 0; k < 8; ++k) e[1] |= static_cast<u8>(lp[8 + k] << k);
  e[2] = static_cast<u8>(cp(0xF0) << 7 | cp(0x0F) << 6 | cp(0xCC) << 5 | cp(0x33) << 4 |
                         cp(0xAA) << 3 | cp(0x55) << 2 | lp[17] << 1 | lp[16]);
  e[3] = static_cast<u8>(lp[17] << 1 | lp[16]);
  return e;
}

TEST(StmEcc, VectorsAndTheDefinition) {
  struct Case {
    const char* what;
    std::vector<u8> data;
    std::array<u8, 4> want;  // three code bytes and the line-parity byte
  };
  std::vector<u8> one(512, 0);
  one[0] = 0x01;
  std::vector<u8> mixed(512);
  for (u32 i = 0; i < 512; ++i) mixed[i] = static_cast<u8>(i * 73 + (i >> 2));
  const std::vector<Case> cases = {
      {"byte 0 = 0x01", one, {0x5A, 0x55, 0x55, 0x01}},
      {"all 0x00", std::vector<u8>(512, 0x00), {0, 0, 0, 0}},
      {"all 0xFF", std::vector<u8>(512, 0xFF), {0, 0, 0, 0}},
      {"mixed", mixed, Reference(mixed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    u8 e[3];
    ecc::StmEccGen(c.data.data(), e, 512);
    EXPECT_EQ((std::array<u8, 4>{e[0], e[1], e[2], ecc::StmAfmLp1617(c.data.data())}), c.want);
  }
  u8 e[3] = {1, 1, 1};
  ecc::StmEccGen(mixed.data(), e, 100);
  EXPECT_EQ((std::array<u8, 3>{e[0], e[1], e[2]}), (std::array<u8, 3>{0, 0, 0}));
}

}  // namespace
