// Checks shared by the two zoned skip schemes (zones of 1024 blocks taking 1000 image blocks
// each; the first scheme's zone 0 takes 1001). The expected maps are counted here from the zone
// ranges, one block at a time.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "skip_cases.h"

namespace zonecases {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;

// 2048 blocks of one small page, with room for a zone's worth of bad blocks.
inline bbmtest::Geometry TwoZones(u32 img = 2048) {
  return {.dev_blocks = 2048,
          .img_blocks = img,
          .pages_per_block = 1,
          .max_bad = 60,
          .main_words = 16,
          .spare_words = 4};
}

// Image block L of a layout whose zone 0 holds `zone0` image blocks: the zone's (i+1)-th good
// block, i counted from the zone's first image block.
inline u32 ZoneBlock(const std::vector<u32>& bad, u32 zone0, u32 logical) {
  const u32 zone = logical < zone0 ? 0 : (logical - zone0) / 1000 + 1;
  const u32 first = zone == 0 ? 0 : zone0 + (zone - 1) * 1000;
  return skipcases::NthGood(bad, logical - first, zone * 1024);
}

inline SocketLists ZoneMaps(const SocketLists& bad, u32 zone0, u32 blocks) {
  SocketLists out;
  for (u32 s = 0; s < 4; ++s)
    for (u32 l = 0; l < blocks; ++l) out[s].push_back(ZoneBlock(bad[s], zone0, l));
  return out;
}

// `n` bad blocks from `first` on, every other block.
inline std::vector<u32> Spread(u32 first, u32 n) {
  std::vector<u32> v;
  for (u32 i = 0; i < n; ++i) v.push_back(first + 2 * i);
  return v;
}

// The layout per socket with bad blocks in both zones: each zone skips only its own.
inline void ExpectZoneLayout(SchemeHarness& h, u32 zone0) {
  const u32 n = h.scheme().NumBlocksProgGet();
  const std::vector<SocketLists> cases = {
      {},
      {{{5}, {1030}, {1, 2, 1023}, Spread(1024, 20)}},
      {{Spread(3, 22), Spread(1900, 22), {1000, 1001, 2047}, {}}},
  };
  for (const SocketLists& bad : cases)
    h.ExpectLayout({bad, ZoneMaps(bad, zone0, n), bbmtest::Layout::kError40});
}

inline void ExpectTooFewBlocksIsAnError(u32 id) {
  SchemeHarness h({.dev_blocks = 1023, .img_blocks = 1023, .max_bad = 4});
  h.ExpectError([&] { h.Create(id); }, 553,
                "Device does not contain the correct number of blocks for this method");
}

}  // namespace zonecases
