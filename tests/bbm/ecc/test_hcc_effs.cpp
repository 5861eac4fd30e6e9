// The HCC EFFS table page's checksum and position code.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/hcc_effs.h"
#include "crc_reflected_reference.h"
#include "ecc_reference.h"

namespace {

using Bytes = std::vector<u8>;
constexpr u32 kGenerator = 0x00011021u;  // x^16 + x^12 + x^5 + 1 below x^32

TEST(HccEffsCrc, EmptyInputGivesTheInitialValue) {
  EXPECT_EQ(hcc_effs::Crc(nullptr, 10), 1u);
  const u8 byte = 0x55;
  EXPECT_EQ(hcc_effs::Crc(&byte, 0), 1u);
  EXPECT_EQ(crc_ref::Reflected32(&byte, 0, kGenerator, 1), 1u);
}

TEST(HccEffsCrc, EqualsLongDivision) {
  Bytes table(2040, 0xFF);
  table[0] = table[1] = 0;  // the count of a table without bad blocks
  const std::vector<Bytes> cases = {
      {0x00},
      {0x01},
      {0x80, 0x00, 0x01},
      Bytes(2040, 0x00),
      table,
      Bytes(7, 0xA5),
      ecc_ref::random_bytes(1000, 3),
  };
  for (const Bytes& c : cases) {
    SCOPED_TRACE(c.size());
    EXPECT_EQ(hcc_effs::Crc(c.data(), static_cast<u32>(c.size())),
              crc_ref::Reflected32(c.data(), c.size(), kGenerator, 1));
    u32 crc = 1;
    for (u8 b : c) crc = hcc_effs::CrcStep(crc, b);
    EXPECT_EQ(crc, hcc_effs::Crc(c.data(), static_cast<u32>(c.size())));
  }
  EXPECT_EQ(hcc_effs::Crc(table.data(), 2040), 0x81688C7Cu);
}

// Bit k contributes (k << 16) | (0xFFFF - k); a remainder of fewer than four bytes is ignored.
TEST(HccEffsPositionCode, BitNumberAndComplement) {
  Bytes d(8, 0);
  d[0] = 0x01;
  EXPECT_EQ(hcc_effs::PositionCode(d.data(), 8), 0x0000FFFFu);
  d[0] = 0;
  d[1] = 0x80;  // k = 15
  EXPECT_EQ(hcc_effs::PositionCode(d.data(), 8), 0x000FFFF0u);
  d[1] = 0x81;  // k = 8 and 15
  EXPECT_EQ(hcc_effs::PositionCode(d.data(), 8), 0x000FFFF0u ^ 0x0008FFF7u);
  d.assign(6, 0);
  d[4] = 0xFF;
  EXPECT_EQ(hcc_effs::PositionCode(d.data(), 6), 0u);
  EXPECT_EQ(hcc_effs::PositionCode(nullptr, 6), 0u);
  // 0xFFFF x (k + 1) modulo 2^32 past k = 65535.
  Bytes big(8196, 0);
  big[8192] = 0x01;  // k = 65536
  EXPECT_EQ(hcc_effs::PositionCode(big.data(), 8196), 0xFFFFu * 65537u);
}

}  // namespace
