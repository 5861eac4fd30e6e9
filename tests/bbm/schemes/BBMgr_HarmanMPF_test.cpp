// The Harman sixteen-partition scheme: the family's rule with the DUT wording of the
// short-window report and a 64-code mark list for every page size.
#include "bbm/schemes/BBMgr_HarmanMPF.h"

#include <gtest/gtest.h>

#include "sixteen_cases.h"

namespace {

using bbmtest::Geometry;
using sixteen::Marks;

constexpr u32 kHarman = 190;
constexpr const char* kFile = "..\\BBMgr_HarmanMPF";

TEST(HarmanMpfScheme, TheFamilysSelectionWalkAndReport) {
  sixteen::ExpectTwoPartitionSelection<BBMgr_HarmanMPF>(kHarman);
  sixteen::ExpectTwoPartitionMaps(kHarman, "Not enough blocks in partition %d on DUT%d \n");
  sixteen::ExpectBadBlocksOutsideTheWindowsChangeNothing(kHarman);
}

TEST(HarmanMpfScheme, PartitionErrors) {
  // Pages of 1024 bytes pass: there is no page-size check.
  sixteen::ExpectPartitionErrors(kHarman, {.dev_blocks = 64, .img_blocks = 64, .main_words = 1024},
                                 kFile);
}

TEST(HarmanMpfScheme, SixtyFourCodesForEveryPageSize) {
  const Geometry x8_4096{
      .dev_blocks = 16, .img_blocks = 16, .main_words = 4096, .spare_words = 224};
  const Geometry x8_512{.dev_blocks = 16, .img_blocks = 16};
  const Geometry x16_256{
      .dev_blocks = 16, .img_blocks = 16, .main_words = 256, .spare_words = 8, .bus_width = 16};
  EXPECT_EQ(sixteen::MarkList(kHarman, x8_4096, 0, 0, 0, 64), Marks(64, {{0, 3}}));
  EXPECT_EQ(sixteen::MarkList(kHarman, x8_512, 1, 40, 0, 64), Marks(64, {{0, 3}, {5, 3}, {40, 3}}));
  EXPECT_EQ(sixteen::MarkList(kHarman, x16_256, 1, 62, 2, 64),
            Marks(64, {{0, 5}, {5, 5}, {62, 5}}));

  bbmtest::SchemeHarness h(x8_512);
  partcases::SetParts(h, {}, 16);
  h.host().set_param("Special BB Mark Valid", 1);
  h.host().set_param("Bad Block Marker Offset", 63);
  h.ExpectError([&] { h.Create(kHarman); }, 553,
                "Bad Block Marker Offset gives entry 63, outside the special bad block mark list "
                "of 64 entries");
}

}  // namespace
