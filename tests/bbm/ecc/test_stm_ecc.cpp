// The ZIMG pages' 22-bit Hamming code and line-parity byte.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "bbm/ecc/stm_ecc.h"
#include "stm_ecc_reference.h"

namespace {

TEST(StmEcc, VectorsAndTheDefinition) {
  struct Case {
    const char* what;
    std::vector<u8> data;
    std::array<u8, 4> want;  // three code bytes and the line-parity byte
  };
  std::vector<u8> one(512, 0);
  one[0] = 0x01;
  std::vector<u8> mixed(512);
  // The i >> 2 term keeps the two 256-byte halves apart: i * 73 alone repeats after 256 bytes, but
  // here byte 0 is 0 and byte 256 is 64.
  for (u32 i = 0; i < 512; ++i) mixed[i] = static_cast<u8>(i * 73 + (i >> 2));
  const std::vector<Case> cases = {
      {"byte 0 = 0x01", one, {0x5A, 0x55, 0x55, 0x01}},
      {"all 0x00", std::vector<u8>(512, 0x00), {0, 0, 0, 0}},
      {"all 0xFF", std::vector<u8>(512, 0xFF), {0, 0, 0, 0}},
      {"mixed", mixed, stm_ref::Code(mixed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    u8 e[3];
    ecc::StmEccGen(c.data.data(), e, 512);
    EXPECT_EQ((std::array<u8, 4>{e[0], e[1], e[2], ecc::StmAfmLp1617(c.data.data())}), c.want);
  }
  // The bytes start at 1 so that zeros prove a write. For a length of 100 the expected code is
  // zero although the data is not.
  u8 e[3] = {1, 1, 1};
  ecc::StmEccGen(mixed.data(), e, 100);
  EXPECT_EQ((std::array<u8, 3>{e[0], e[1], e[2]}), (std::array<u8, 3>{0, 0, 0}));
}

}  // namespace
