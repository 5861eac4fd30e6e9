// Checks for schemes that program image pages unchanged: each socket's device holds, in the
// physical block of every image block, that block's image pages byte for byte, spare area
// included, and nothing else besides the pages a test names as the scheme's own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/bbm/scheme_harness.h"

namespace imagepages {

// True for the (image block, page) pairs the scheme writes itself (or leaves out); those are
// passed over and the test checks them.
using Own = std::function<bool(u32 block, u32 page)>;

// Every page of image blocks 0 .. map[s].size() - 1, except `own` ones, is the image page in
// map[s][block] on socket s; the device holds `extra[s]` pages beyond those.
inline void ExpectImagePages(bbmtest::SchemeHarness& h, const bbmtest::SocketLists& map,
                             const bbmtest::Devices& dev, const Own& own = {},
                             const std::array<std::size_t, 4>& extra = {}) {
  const u32 ppb = h.geometry().pages_per_block;
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    std::size_t pages = 0;
    for (u32 b = 0; b < map[s].size(); ++b) {
      for (u32 p = 0; p < ppb; ++p) {
        if (own && own(b, p)) continue;
        const auto it = dev[s].find({map[s][b], p});
        ASSERT_NE(it, dev[s].end()) << "image block " << b << " page " << p;
        EXPECT_TRUE(it->second == h.ImagePage(b, p)) << "image block " << b << " page " << p;
        ++pages;
      }
    }
    EXPECT_EQ(dev[s].size(), pages + extra[s]);
  }
}

}  // namespace imagepages
