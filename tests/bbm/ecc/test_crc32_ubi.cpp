// The UBI header CRC: the standard CRC-32 without its final inversion.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/crc32_ubi.h"
#include "crc_reflected_reference.h"

namespace {

TEST(UbiCrc32, StandardEcHeaderAndLongDivision) {
  // The big-endian erase-counter header of image sequence 0x12345678.
  std::vector<u8> h = {0x55, 0x42, 0x49, 0x23, 0x01, 0, 0, 0, 0,    0, 0,    0,    0,    0,
                       0,    0,    0,    0,    0x08, 0, 0, 0, 0x10, 0, 0x12, 0x34, 0x56, 0x78};
  h.resize(60, 0);
  EXPECT_EQ(ecc::UbiCrc32(h.data(), 60), 0xF0EF3182u);
  std::vector<u8> d(1000);
  for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<u8>(i * 37 + (i >> 3));
  for (const u32 n : {0u, 1u, 59u, 1000u}) {
    const std::vector<u8> part(d.begin(), d.begin() + n);
    EXPECT_EQ(ecc::UbiCrc32(part.data(), n),
              crc_ref::Reflected32(part.data(), n, 0x04C11DB7u, 0xFFFFFFFFu))
        << n;
  }
}

}  // namespace
