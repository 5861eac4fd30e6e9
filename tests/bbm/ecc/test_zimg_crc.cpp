// The ZIMG block-head CRC over 32-bit words.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/zimg_crc.h"
#include "zimg_crc_reference.h"

namespace {

TEST(ZimgHeadCrc, HeadVectorsAndTheDefinition) {
  // The length counts 32-bit words, not bytes: 32767 words are 131068 bytes.
  std::vector<u32> head(32767, 0);
  EXPECT_EQ(ecc::ZimgHeadCrc(head.data(), 32767), 0xEF433FF2u);
  head[0] = 1;
  EXPECT_EQ(ecc::ZimgHeadCrc(head.data(), 32767), 0x6EC7E792u);
  std::vector<u32> w(300);
  // The product is cut to its low 32 bits. Word 0 is 0, so the reference starts from 0xFFFFFFFF.
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = static_cast<u32>(i * 2654435761u);
  EXPECT_EQ(ecc::ZimgHeadCrc(w.data(), 300), zimg_ref::HeadCrc(w));
}

}  // namespace
