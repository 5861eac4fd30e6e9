// The ZIMG table and head pages as the format gives them, for the scheme and end-to-end tests:
// the two-bit map, the head words with their CRC, and the AFM spare ECC of each sector, the
// codes from the tests' own references.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bbm/ecc/stm_ecc_reference.h"
#include "bbm/ecc/zimg_crc_reference.h"
#include "support/bbm/scheme_harness.h"

namespace zimgpages {

// The spare area of a 2048 + 64-byte page: per 512-byte sector i at 16 i the code of the sector
// (taken with every group of four bytes reversed when `reversed`), "AFM", the line-parity byte;
// `signature` (5 bytes, or none) at 8; 0xFF elsewhere.
inline void ExpectSpare(const std::vector<u8>& page, bool reversed, const u8* signature) {
  ASSERT_EQ(page.size(), 2112u);
  std::vector<u8> want(64, 0xFF);
  for (u32 i = 0; i < 4; ++i) {
    std::vector<u8> sector(page.begin() + 512 * i, page.begin() + 512 * (i + 1));
    if (reversed)
      for (u32 k = 0; k < 512; k += 4) std::reverse(sector.begin() + k, sector.begin() + k + 4);
    const std::array<u8, 4> code = stm_ref::Code(sector);
    const std::vector<u8> fields = {code[0], code[1], code[2], 0x41, 0x46, 0x4D, code[3]};
    std::copy(fields.begin(), fields.end(), want.begin() + 16 * i);
  }
  if (signature) std::copy(signature, signature + 5, want.begin() + 8);
  EXPECT_EQ(std::vector<u8>(page.begin() + 2048, page.end()), want);
}

// A table page: the map of the socket's bad blocks (11 good, 00 bad, block b in byte b / 4),
// 0xFF past it, the spare area with "Bbt0" 01 or, for the mirror, "1tbB" 01.
inline void ExpectTablePage(const std::vector<u8>& page, bool mirror, const std::vector<u32>& bad) {
  ASSERT_EQ(page.size(), 2112u);
  std::vector<u8> map(2048, 0xFF);
  for (const u32 b : bad) map[b / 4] &= static_cast<u8>(~(3u << (2 * (b % 4))));
  EXPECT_EQ(std::vector<u8>(page.begin(), page.begin() + 2048), map);
  static const u8 kMain[5] = {'B', 'b', 't', '0', 0x01};
  static const u8 kMirror[5] = {'1', 't', 'b', 'B', 0x01};
  ExpectSpare(page, false, mirror ? kMirror : kMain);
}

// A head block of `pages` pages of 2048 main bytes in `dev` at `block`: 32768 little-endian
// words (version, `entries`, zeros, the CRC of the others), pages past 131072 bytes 0xFF, the
// spare area of each page over the main bytes with every group of four reversed.
inline void ExpectHead(const bbmtest::DeviceImage& dev, u32 block, u32 version,
                       const std::vector<u32>& entries, u32 pages) {
  std::vector<u32> words(32767, 0);
  words[0] = version;
  std::copy(entries.begin(), entries.end(), words.begin() + 1);
  words.push_back(zimg_ref::HeadCrc(words));
  std::vector<u8> head;
  for (const u32 w : words)
    for (u32 k = 0; k < 4; ++k) head.push_back(static_cast<u8>(w >> (8 * k)));
  for (u32 p = 0; p < pages; ++p) {
    SCOPED_TRACE("head block " + std::to_string(block) + " page " + std::to_string(p));
    const std::vector<u8>& page = dev.at({block, p});
    std::vector<u8> main(2048, 0xFF);
    if (p < 64) std::copy(head.begin() + 2048 * p, head.begin() + 2048 * (p + 1), main.begin());
    ASSERT_EQ(std::vector<u8>(page.begin(), page.begin() + 2048), main);
    ExpectSpare(page, true, nullptr);
  }
}

}  // namespace zimgpages
