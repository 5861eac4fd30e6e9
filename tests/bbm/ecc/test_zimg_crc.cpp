// The ZIMG block-head CRC over 32-bit words.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/zimg_crc.h"

namespace {

// The step written out from its definition: eight left-shift steps of the low byte moved to the
// top, then XOR with the register shifted right by 8.
u32 Step(u32 x) {
  u32 r = (x & 0xFFu) << 24;
  for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
  return r ^ (x >> 8);
}

u32 Reference(const std::vector<u32>& w) {
  u32 c = ~w[0];
  for (std::size_t k = 1; k < w.size(); ++k) c = Step(Step(Step(Step(c)))) ^ w[k];
  return ~c;
}

TEST(ZimgHeadCrc, HeadVectorsAndTheDefinition) {
  std::vector<u32> head(32767, 0);
  EXPECT_EQ(ecc::ZimgHeadCrc(head.data(), 32767), 0xEF433FF2u);
  head[0] = 1;
  EXPECT_EQ(ecc::ZimgHeadCrc(head.data(), 32767), 0x6EC7E792u);
  std::vector<u32> w(300);
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = static_cast<u32>(i * 2654435761u);
  EXPECT_EQ(ecc::ZimgHeadCrc(w.data(), 300), Reference(w));
}

}  // namespace
