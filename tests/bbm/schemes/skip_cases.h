// Checks shared by the schemes that lay the image with the plain skip rule (image block n in
// the (n+1)-th good block of each socket, counted from block 0) on a base of their own. The
// expected maps are counted here one block at a time, not by the walk the schemes use.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "support/bbm/scheme_harness.h"

namespace skipcases {

using bbmtest::Layout;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;

// The (n+1)-th block at or after `from` that is not in `bad`.
inline u32 NthGood(const std::vector<u32>& bad, u32 n, u32 from = 0) {
  const std::set<u32> b(bad.begin(), bad.end());
  u32 p = from;
  for (;; ++p) {
    if (b.count(p)) continue;
    if (n-- == 0) return p;
  }
}

// Per socket: image blocks 0 .. blocks - 1 by the skip rule.
inline SocketLists SkipMaps(const SocketLists& bad, u32 blocks) {
  SocketLists out;
  for (u32 s = 0; s < 4; ++s)
    for (u32 n = 0; n < blocks; ++n) out[s].push_back(NthGood(bad[s], n));
  return out;
}

// The layout cases for the scheme the harness has built, on a device of D blocks with an
// allowance of M (image of at least D - M blocks), with every bad block at or above `low` (by
// default 1: a bad block 0 fails its socket in the base checks):
// none; two runs of two on two sockets; the most a device may have on the last socket, so its
// last image block lands on the last device block and the next one runs past the device, which
// is an error even when that socket holds no device.
inline void ExpectSkipLayout(SchemeHarness& h, u32 low = 1) {
  const u32 d = h.geometry().dev_blocks;
  const u32 m = h.geometry().max_bad;
  const u32 n = h.scheme().NumBlocksProgGet();
  ASSERT_EQ(n, d - m) << "the cases want an image that fills the device less its allowance";
  ASSERT_GE(m, 3u);
  ASSERT_GT(d, low + 2 * m + 8);
  std::vector<u32> most;
  for (u32 i = 0; i < m; ++i) most.push_back(low + 1 + 2 * i);
  const std::vector<SocketLists> bad = {
      {},
      {{{low, low + 1}, {low + 5, low + 6}, {}, {d - 1}}},
      {{{low + 3}, {}, {low, d - 2}, most}},
  };
  for (std::size_t i = 0; i < bad.size(); ++i)
    h.ExpectLayout({bad[i], SkipMaps(bad[i], n), i == 2 ? Layout::kError40 : Layout::kTranslates});

  h.SetActiveSockets(0x7);
  u32 phys[4] = {};
  h.ExpectError([&] { h.scheme().BlockNumTranslate(n, phys); }, 40, "");
  h.SetActiveSockets(0xF);
}

// NumBlocksProgGet and NumBlocksReadGet: the image, at most the device less its allowance.
inline void ExpectSkipCounts(u32 id, bbmtest::Geometry g) {
  const u32 room = g.dev_blocks - g.max_bad;
  for (const u32 img : {room - 1, room, room + 1, 5000u}) {
    g.img_blocks = img;
    SchemeHarness h(g);
    auto& x = h.Construct(id);
    EXPECT_EQ(x.NumBlocksProgGet(), std::min(img, room)) << img;
    EXPECT_EQ(x.NumBlocksReadGet(), std::min(img, room)) << img;
  }
}

}  // namespace skipcases
