// Shared by the tests of the sixteen-partition schemes that take every image block holding no
// partition data out of the host's block list 1: layouts whose partitions hold no data at all.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "partition_cases.h"

namespace nopart {

// Scheme `id` on a 16-block device: with every partition unused (also with the End and Length
// an unused entry may carry), or with the one used partition holding no data, no image block
// stays selected and the scan fails no socket; with no partition used every block translates to
// none.
inline void ExpectNoBlockSelectedWithoutData(u32 id) {
  using partcases::kNone;
  using partcases::Part;
  struct Case {
    const char* what;
    std::vector<Part> parts;
    bool windows;  // a used partition, whose window blocks keep their translation
  };
  const std::vector<Case> cases = {
      {"every partition unused", {}, false},
      {"unused with End 0 and Length all ones", {{kNone, 0, kNone}, {kNone, 0, kNone}}, false},
      {"one partition of Length 0", {{4, 9, 0}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bbmtest::SchemeHarness h({.dev_blocks = 16, .img_blocks = 16});
    partcases::SetParts(h, c.parts, 16);
    h.Create(id);
    EXPECT_EQ(partcases::Selected(h, 16), std::vector<u32>{});
    EXPECT_EQ(h.BlockSelectLog().back(), "done");
    ASSERT_FALSE(h.Scan({{{}, {3}, {}, {15}}}));
    if (!c.windows) {
      for (const auto& map : h.Translation()) EXPECT_EQ(map, std::vector<u32>(16, kNone));
    }
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
}

}  // namespace nopart
