// Shared by the tests of the sixteen-partition schemes that select by deselecting the gaps
// (below each used window, down to the previous partition's data, and behind the last data;
// one BlockSelectDone per partition index from 15 down to 0): the selection and the maps for a
// parameter prefix ("QMP Partition", "IMP Partition").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "partition_cases.h"

namespace gapcases {

using bbmtest::SchemeHarness;
using partcases::Part;

// The selection of scheme `id`: partitions 0-99 (Length 50) and 100-199 (Length 60) on 1024
// blocks keep 0-49 and 100-159 selected; a first partition at block 8 deselects 0-7.
inline void ExpectGapSelection(u32 id, const std::string& prefix) {
  {
    SchemeHarness h({.dev_blocks = 1024,
                     .img_blocks = 1024,
                     .pages_per_block = 2,
                     .max_bad = 20,
                     .main_words = 16,
                     .spare_words = 4});
    partcases::SetParts(h, {{0, 99, 50}, {100, 199, 60}}, 16, 1, prefix);
    h.Create(id);
    std::vector<u32> kept = partcases::Range(0, 49);
    for (u32 b : partcases::Range(100, 159)) kept.push_back(b);
    EXPECT_EQ(partcases::Selected(h, 1024), kept);
    // Index 15 down to 2 are not used: only index 2 (after a used one) deselects the rest of the
    // device; each index ends with BlockSelectDone.
    std::vector<std::string> want(13, "done");
    for (const auto& t : partcases::DeselectedDown(1023, 160)) want.push_back(t);
    want.push_back("done");
    for (const auto& t : partcases::DeselectedDown(99, 50)) want.push_back(t);
    want.push_back("done");
    want.push_back("done");
    EXPECT_EQ(h.BlockSelectLog(), want);
  }

  SchemeHarness g({.dev_blocks = 64, .img_blocks = 64});
  partcases::SetParts(g, {{8, 20, 5}}, 16, 1, prefix);
  g.Create(id);
  std::vector<u32> data = partcases::Range(8, 12);
  EXPECT_EQ(partcases::Selected(g, 64), data);
}

// The windows' maps and a short window's report for scheme `id`.
inline void ExpectWindowMaps(u32 id, const std::string& prefix) {
  const std::vector<Part> parts = {{2, 20, 15}, {21, 40, 16}, {45, 60, 10}};
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
  partcases::SetParts(h, parts, 16, 1, prefix);
  h.Create(id);
  const std::vector<bbmtest::SocketLists> cases = {
      {},
      {{{11, 12}, {21, 22, 41}, {1, 44, 61}, {45, 46, 47, 48, 49, 50}}},
  };
  for (const auto& bad : cases) h.ExpectLayout({bad, partcases::ExpectedMaps(64, parts, bad)});
  EXPECT_TRUE(h.host().socket_fails().empty());
  // Partition 2 (index 1) spares 4 blocks: a fifth fails socket 0 (DUT4).
  EXPECT_FALSE(h.Scan({{{21, 22, 23, 24, 25}, {}, {}, {}}}));
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 1 on DUT4 \n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}}));
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{21, 22, 23, 24, 25}, {}, {}, {}}}));
}

// The layout checks of scheme `id`, each error 553 naming the parameters.
inline void ExpectLayoutErrors(u32 id, const std::string& prefix) {
  const std::string p = prefix + " ";
  struct Case {
    std::vector<Part> parts;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{{2, 65, 4}}, "Partition End Address exceeds device size."},
      {{{2, 20, 4}, {partcases::kNone, 0, 0}, {30, 40, 4}},
       p + "3 Start is used, but " + p + "2 Start marks its partition not used"},
      {{{20, 2, 0}}, p + "1 End lies below " + p + "1 Start"},
      {{{2, 20, 20}}, p + "1 Length exceeds the 19 blocks of its partition"},
      {{{30, 40, 4}, {2, 20, 4}}, p + "2 Start does not lie above " + p + "1 End"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64});
    partcases::SetParts(h, c.parts, 16, 1, prefix);
    h.ExpectError([&] { h.Create(id); }, 553, c.text);
  }
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64});
  partcases::SetParts(h, {{2, 64, 4}}, 16, 1, prefix);
  h.Create(id);
  h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

}  // namespace gapcases
