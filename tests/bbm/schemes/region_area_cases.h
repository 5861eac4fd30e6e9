// Shared by the tests of the composite schemes whose inner scheme is built for a region of the
// device: the host's required good block area, checked in the device's numbering.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/bbm/scheme_harness.h"

namespace regioncases {

struct RequiredArea {
  u32 start, size;  // the host's "Required good block area"
  u32 bad;          // socket 1's one bad block
  bool fails;       // socket 1 fails, with the area's line; no other socket does
};

// Per case: scheme `id` on `g` with `setup`'s parameters and the area; the scan of socket 1's bad
// block goes on, and socket 1 fails exactly when the case says so.
inline void ExpectRequiredArea(const bbmtest::Geometry& g, u32 id,
                               const std::function<void(bbmtest::SchemeHarness&)>& setup,
                               const std::vector<RequiredArea>& cases) {
  for (const RequiredArea& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " +" << c.size << ", bad " << c.bad);
    bbmtest::SchemeHarness h(g);
    setup(h);
    h.host().set_param("Required good block area: Start block", c.start);
    h.host().set_param("Required good block area: Number of blocks", c.size);
    h.Create(id);
    EXPECT_FALSE(h.Scan({{{}, {c.bad}, {}, {}}}));
    EXPECT_EQ(h.host().log_contains("Bad block in Required good block area on Skt3"), c.fails);
    EXPECT_EQ(h.host().socket_fails().empty(), !c.fails);
    for (const auto& f : h.host().socket_fails()) EXPECT_EQ(f.mask, 0x2u);
  }
}

}  // namespace regioncases
