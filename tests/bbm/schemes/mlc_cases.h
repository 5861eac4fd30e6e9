// Checks shared by the MLC skip variants, which lay the image with the skip rule and hold back
// a fixed set of pages of image block 0 (each scheme's test file names its own set).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "skip_cases.h"

namespace mlccases {

using bbmtest::SchemeHarness;

// 130 pages per block, so that the pages on both sides of 126 and 127 exist.
inline bbmtest::Geometry HolesGeometry() {
  return {.dev_blocks = 8,
          .img_blocks = 8,
          .pages_per_block = 130,
          .max_bad = 3,
          .main_words = 32,
          .spare_words = 4};
}

// What a program job writes: every page of every image block in its socket's skip block, except
// the holes of image block 0 on every socket; reading back gives every image page (the holes
// from the erased device: 0xFF) and PageDataGetRead points at the image page for the holes too.
inline void ExpectBlock0Holes(u32 id, const std::set<u32>& holes) {
  SchemeHarness h(HolesGeometry());
  auto& x = h.Create(id);
  const bbmtest::SocketLists bad = {{{1}, {}, {2, 3}, {}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto map = h.Translation();
  const auto dev = h.Program();
  const u32 ppb = h.geometry().pages_per_block;
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    u32 pages = 0;
    for (u32 b = 0; b < map[s].size(); ++b) {
      for (u32 p = 0; p < ppb; ++p) {
        const auto it = dev[s].find({map[s][b], p});
        if (b == 0 && holes.count(p)) {
          EXPECT_EQ(it, dev[s].end()) << "page " << p << " of image block 0 was programmed";
          continue;
        }
        ASSERT_NE(it, dev[s].end()) << "image block " << b << " page " << p;
        EXPECT_TRUE(it->second == h.ImagePage(b, p)) << "image block " << b << " page " << p;
        ++pages;
      }
    }
    EXPECT_EQ(dev[s].size(), pages);  // nothing anywhere else
    const u32 pb = h.geometry().page_bytes();
    std::vector<u8> want(h.image().size(), 0xFF);
    std::copy_n(h.image().begin(), std::size_t{map[s].size()} * ppb * pb, want.begin());
    for (u32 p : holes)
      if (p < ppb) std::fill_n(want.begin() + std::ptrdiff_t{p} * pb, pb, u8{0xFF});
    EXPECT_TRUE(h.ReadBack(s, dev) == want);
  }
  ImagePageInfo info = h.Window();
  for (u32 p : holes) {
    u8* read = nullptr;
    x.PageDataGetRead(0, p, read, info);
    EXPECT_EQ(read, info.data + std::size_t{p} * h.geometry().page_bytes()) << p;
  }
}

}  // namespace mlccases
