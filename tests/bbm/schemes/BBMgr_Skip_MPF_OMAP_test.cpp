// The OMAP sixteen-partition scheme: the family's selection, walk, short-window report and
// errors, and the mark list whose length follows the page's data size.
#include "bbm/schemes/BBMgr_Skip_MPF_OMAP.h"

#include <gtest/gtest.h>

#include "no_partition_cases.h"
#include "sixteen_cases.h"

namespace {

using bbmtest::Geometry;
using sixteen::Marks;

constexpr u32 kOmap = 217;
constexpr const char* kFile = "..\\BBMgr_Skip_MPF_OMAP";

TEST(SkipMpfOmapScheme, SelectionOfTheGapsFromTheTopDown) {
  sixteen::ExpectTwoPartitionSelection<BBMgr_Skip_MPF_OMAP>(kOmap);
}

TEST(SkipMpfOmapScheme, EachWindowSkipsItsBadBlocksAndAShortOneFailsItsSocket) {
  sixteen::ExpectTwoPartitionMaps(kOmap, "Not enough blocks in partition %d on SKT %d \n");
  sixteen::ExpectBadBlocksOutsideTheWindowsChangeNothing(kOmap);
}

TEST(SkipMpfOmapScheme, NoBlockStaysSelectedWhenNoPartitionHoldsData) {
  nopart::ExpectNoBlockSelectedWithoutData(kOmap);
}

TEST(SkipMpfOmapScheme, PartitionErrors) {
  sixteen::ExpectPartitionErrors(kOmap, {.dev_blocks = 64, .img_blocks = 64}, kFile);
}

TEST(SkipMpfOmapScheme, MarkListLengthFollowsThePageDataSize) {
  struct Case {
    const char* what;
    Geometry geo;
    u32 valid, offset, masks;
    std::vector<u16> want;
  };
  const Geometry x8_512{.dev_blocks = 16, .img_blocks = 16};
  const Geometry x8_2048{.dev_blocks = 16, .img_blocks = 16, .main_words = 2048, .spare_words = 64};
  const Geometry x8_4096{
      .dev_blocks = 16, .img_blocks = 16, .main_words = 4096, .spare_words = 224};
  const Geometry x16_256{
      .dev_blocks = 16, .img_blocks = 16, .main_words = 256, .spare_words = 8, .bus_width = 16};
  const Geometry x16_1024{
      .dev_blocks = 16, .img_blocks = 16, .main_words = 1024, .spare_words = 32, .bus_width = 16};
  const std::vector<Case> cases = {
      {"x8 512", x8_512, 0, 0, 0, Marks(16, {{0, 3}, {5, 3}})},
      {"x8 2048 offset 10", x8_2048, 1, 10, 0, Marks(64, {{0, 3}, {10, 3}})},
      {"x8 4096", x8_4096, 0, 10, 0, Marks(224, {{0, 3}})},
      {"x16 256 valid, masks 2", x16_256, 1, 3, 2, Marks(16, {{0, 5}, {3, 5}, {5, 5}})},
      {"x16 256 valid, masks 1", x16_256, 1, 7, 1, Marks(16, {{0, 3}, {5, 3}, {7, 3}})},
      {"x16 256 not valid", x16_256, 0, 3, 2, Marks(16, {{0, 1}, {5, 1}})},
      {"x16 2048 bytes", x16_1024, 1, 9, 0, Marks(64, {{0, 1}, {9, 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sixteen::MarkList(kOmap, c.geo, c.valid, c.offset, c.masks, c.want.size()), c.want);
  }
}

TEST(SkipMpfOmapScheme, PagesWithoutAListLengthAndOffsetsOutsideTheListAreRefused) {
  {
    bbmtest::SchemeHarness h(
        {.dev_blocks = 16, .img_blocks = 16, .main_words = 1024, .spare_words = 32});
    partcases::SetParts(h, {}, 16);
    h.ExpectError([&] { h.Create(kOmap); }, 553, "Page Size is not supported");
  }
  {
    bbmtest::SchemeHarness h({.dev_blocks = 16, .img_blocks = 16});
    partcases::SetParts(h, {}, 16);
    h.host().set_param("Special BB Mark Valid", 1);
    h.host().set_param("Bad Block Marker Offset", 15);
    h.ExpectError([&] { h.Create(kOmap); }, 553,
                  "Bad Block Marker Offset gives entry 15, outside the special bad block mark "
                  "list of 16 entries");
  }
  {
    bbmtest::SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .bus_width = 32});
    partcases::SetParts(h, {}, 16);
    h.ExpectError([&] { h.Create(kOmap); }, 553, "device data width specified niether 16 nor 8!?");
  }
}

}  // namespace
