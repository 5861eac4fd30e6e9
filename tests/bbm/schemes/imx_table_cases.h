// Shared by the tests of the i.MX table schemes: sixteen "QMP Partition" windows set as host
// parameters (unused ones Start and End all ones), the maps those schemes give below their table
// partition, the two-bit table of a socket's bad blocks, and the i.MX35 chunked table page
// checked against the format with its codes checked by syndromes.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bbm/ecc/rs9_reference.h"
#include "support/bbm/scheme_harness.h"

namespace imxcases {

constexpr u32 kNone = 0xFFFFFFFFu;

// 128 blocks of two pages of 2048 + 64 bytes.
constexpr u32 kD = 128;
inline const bbmtest::Geometry kGeo{.dev_blocks = kD,
                                    .img_blocks = kD,
                                    .pages_per_block = 2,
                                    .max_bad = 16,
                                    .main_words = 2048,
                                    .spare_words = 64};

struct Part {
  u32 start, end, length;
};

inline void SetParts(bbmtest::SchemeHarness& h, const std::vector<Part>& parts) {
  for (u32 i = 0; i < 16; ++i) {
    const Part p = i < parts.size() ? parts[i] : Part{kNone, kNone, 0};
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    h.host().set_param(n + "Start", p.start);
    h.host().set_param(n + "End", p.end);
    h.host().set_param(n + "Length", p.length);
  }
}

// Identity, with the windows of `walked` skipping `bad` (every block of the window walked).
inline std::vector<u32> WalkedMap(u32 dev, const std::vector<Part>& walked,
                                  const std::vector<u32>& bad) {
  const std::set<u32> is_bad(bad.begin(), bad.end());
  std::vector<u32> map(dev);
  for (u32 l = 0; l < dev; ++l) map[l] = l;
  for (const Part& p : walked) {
    u32 phys = p.start;
    for (u32 l = p.start; l <= p.end; ++l, ++phys) {
      while (is_bad.count(phys)) ++phys;
      map[l] = phys;
    }
  }
  return map;
}

// The i.MX51 skip maps: image blocks below dev - max by the upward skip, the `top` top image
// blocks on the good blocks counted down from dev - 1, the rest none.
inline std::vector<u32> UpThenTopMap(u32 dev, u32 max, u32 top, const std::vector<u32>& bad) {
  const std::set<u32> is_bad(bad.begin(), bad.end());
  std::vector<u32> m(dev, kNone);
  u32 p = 0;
  for (u32 n = 0; n < dev - max; ++n, ++p) {
    while (is_bad.count(p)) ++p;
    m[n] = p;
  }
  u32 q = dev - 1;
  for (u32 n = dev; n-- > dev - top; --q) {
    while (is_bad.count(q)) --q;
    m[n] = q;
  }
  return m;
}

// A two-bit table of `bytes` bytes with the blocks `bad` cleared.
inline std::vector<u8> TwoBitTable(u32 bytes, const std::vector<u32>& bad) {
  std::vector<u8> t(bytes, 0xFF);
  for (u32 b : bad) t[b / 4] = static_cast<u8>(t[b / 4] & ~(3u << (2 * (b % 4))));
  return t;
}

// The table page the format gives, without its codes: 0xFF, the spare bytes of chunk 0, the
// two bits of each bad block at table byte b / 4, page offset b / 4 + 16 (b / 2048).
inline std::vector<u8> PageWithoutCodes(bool mirror, const std::vector<u32>& bad) {
  std::vector<u8> p(2112, 0xFF);
  const std::vector<u8> spare = mirror ? std::vector<u8>{0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF}
                                       : std::vector<u8>{0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF};
  std::copy(spare.begin(), spare.end(), p.begin() + 512);
  for (u32 b : bad) p[b / 4 + 16 * (b / 2048)] &= static_cast<u8>(~(3u << (2 * (b % 4))));
  return p;
}
// The page read from a device equals the format's page in every byte outside the codes, and
// each of the first `chunks` chunks' code is valid (the others carry none).
inline void ExpectTablePage(const std::vector<u8>& got, bool mirror, const std::vector<u32>& bad,
                            u32 chunks = 4) {
  ASSERT_EQ(got.size(), 2112u);
  std::vector<u8> without = got;
  for (u32 c = 0; c < chunks; ++c) {
    EXPECT_TRUE(rs9_ref::ChunkValid(got, c)) << "chunk " << c;
    std::fill(without.begin() + 528 * c + 519, without.begin() + 528 * c + 528, 0xFF);
  }
  EXPECT_EQ(without, PageWithoutCodes(mirror, bad));
}

}  // namespace imxcases
