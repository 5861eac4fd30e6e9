// The sixteen-partition skip scheme with its own name: it lays devices out exactly as the
// Qualcomm multiple-partition scheme does (selection, maps, contents, mark list, shortage
// report), and refuses what that scheme refuses, naming its own file.
#include "bbm/schemes/BBMgr_SkipMPFUnLimitBLK.h"

#include <gtest/gtest.h>

#include "partition_cases.h"
#include "skip_partition_runs.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::Part;

constexpr u32 kId = 0x147;
constexpr u32 kQmpf = 26;

TEST(SkipMpfUnlimitBlk, LaysDevicesOutAsTheQualcommPartitionScheme) {
  struct Case {
    const char* what;
    bbmtest::Geometry geo;
    std::vector<Part> parts;
    std::vector<std::pair<std::string, u32>> params;
    bbmtest::SocketLists bad;
  };
  const std::vector<Case> cases = {
      {"8-bit, three windows",
       {.dev_blocks = 64, .img_blocks = 64, .max_bad = 8},
       {{2, 20, 15}, {21, 40, 16}, {45, 63, 10}},
       {},
       {{{}, {3, 4}, {22, 23, 24}, {40}}}},
      {"16-bit, special mark in the first byte",
       {.dev_blocks = 64,
        .img_blocks = 64,
        .max_bad = 8,
        .main_words = 1024,
        .spare_words = 32,
        .bus_width = 16},
       {{0, 31, 30}, {32, 63, 20}},
       {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 2}, {"Bad Block Mark Masks", 2}},
       {{{0}, {31, 32}, {}, {50, 51, 52}}}},
      {"a window short of good blocks on one socket",
       {.dev_blocks = 64, .img_blocks = 64, .max_bad = 8},
       {{0, 9, 8}, {10, 63, 40}},
       {},
       {{{}, {1, 2, 3}, {}, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto setup = [&](SchemeHarness& h) {
      partcases::SetParts(h, c.parts, 16);
      for (const auto& [name, value] : c.params) h.host().set_param(name, value);
    };
    const skipruns::Run want = skipruns::LayOut(kQmpf, c.geo, setup, c.bad);
    const skipruns::Run got = skipruns::LayOut(kId, c.geo, setup, c.bad);
    EXPECT_EQ(got.selects, want.selects);
    EXPECT_EQ(got.map, want.map);
    EXPECT_EQ(got.dev, want.dev);
    ASSERT_TRUE(got.marks.has_value());
    EXPECT_EQ(got.marks, want.marks);
    EXPECT_EQ(got.fails, want.fails);
    EXPECT_EQ(got.log.back(), want.log.back());
  }
}

TEST(SkipMpfUnlimitBlk, RefusesWhatItsLayoutCannotHold) {
  {
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .main_words = 1024});
    partcases::SetParts(h, {{0, 63, 60}}, 16);
    h.ExpectError([&] { h.Create(kId); }, 553, "Page Size is not supported");
  }
  {
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64});
    partcases::SetParts(h, {{0, 31, 20}, {32, 65, 20}}, 16);
    h.ExpectError([&] { h.Create(kId); }, 553, "Partition End Address exceeds device size.");
  }
  {
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64});
    partcases::SetParts(h, {{0, 31, 20}, {32, 64, 20}}, 16);
    h.Create(kId);
    h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
  }
}

}  // namespace
