// The sixteen-partition skip scheme without a mark list: the Qualcomm multiple-partition
// layout (selection, maps, contents, shortage report), no special mark list, and any page size.
#include "bbm/schemes/BBMgr_Skip_BCH4.h"

#include <gtest/gtest.h>

#include "partition_cases.h"
#include "skip_partition_runs.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::Part;

constexpr u32 kId = 0x137;
constexpr u32 kQmpf = 26;
const bbmtest::Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .max_bad = 8};

TEST(SkipBch4, LaysDevicesOutAsTheQualcommPartitionSchemeWithoutAMarkList) {
  const std::vector<Part> parts = {{2, 20, 15}, {21, 40, 16}, {45, 63, 10}};
  const auto setup = [&](SchemeHarness& h) { partcases::SetParts(h, parts, 16); };
  for (const bbmtest::SocketLists& bad : {bbmtest::SocketLists{{{}, {3, 4}, {22, 23, 24}, {40}}},
                                          bbmtest::SocketLists{{{2, 3, 4, 5, 6}, {}, {}, {}}}}) {
    const skipruns::Run want = skipruns::LayOut(kQmpf, kGeo, setup, bad);
    const skipruns::Run got = skipruns::LayOut(kId, kGeo, setup, bad);
    EXPECT_EQ(got.selects, want.selects);
    EXPECT_EQ(got.map, want.map);
    EXPECT_EQ(got.dev, want.dev);
    EXPECT_EQ(got.fails, want.fails);
    EXPECT_FALSE(got.marks.has_value());
  }
}

TEST(SkipBch4, AcceptsAnyPageSizeAndNeverGivesAMarkList) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .main_words = 1024});
  partcases::SetParts(h, {{0, 31, 30}, {32, 63, 30}}, 16);
  BadBlockMgr& x = h.Create(kId);
  EXPECT_FALSE(x.HasSpecialBBmark());
  EXPECT_EQ(x.GetSpecialBBmark(), nullptr);
  const bbmtest::SocketLists bad = {{{1}, {}, {33}, {}}};
  h.ExpectLayout({bad, partcases::ExpectedMaps(64, {{0, 31, 30}, {32, 63, 30}}, bad)});
}

TEST(SkipBch4, ParameterErrors) {
  {
    SchemeHarness h(kGeo);
    partcases::SetParts(h, {{0, 31, 20}, {32, 65, 20}}, 16);
    h.ExpectError([&] { h.Create(kId); }, 553, "Partition End Address exceeds device size.");
  }
  {
    SchemeHarness h(kGeo);
    partcases::SetParts(h, {{0, 31, 20}}, 16);
    h.host().clear_param("QMP Partition 16 Start");
    h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: QMP Partition 16 Start");
  }
}

}  // namespace
