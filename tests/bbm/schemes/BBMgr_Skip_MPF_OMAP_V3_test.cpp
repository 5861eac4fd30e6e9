// The 256-partition skip scheme with on-chip ECC by attribute: the Qualcomm layout for the
// partitions in use (one BlockSelectDone per index, 256 in all), the attribute of each block,
// and the errors.
#include "bbm/schemes/BBMgr_Skip_MPF_OMAP_V3.h"

#include <gtest/gtest.h>

#include "partition_cases.h"
#include "skip_partition_runs.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::kNone;
using partcases::Part;

constexpr u32 kId = 0x14e;
constexpr u32 kQmpf = 26;
const bbmtest::Geometry kGeo{.dev_blocks = 128, .img_blocks = 128, .pages_per_block = 1};

void SetPartsWith(SchemeHarness& h, const std::vector<Part>& parts, const std::vector<u32>& attrs) {
  partcases::SetParts(h, parts, 256);
  for (u32 i = 0; i < 256; ++i)
    h.host().set_param("QMP Partition " + std::to_string(i + 1) + " Attribute",
                       i < attrs.size() ? attrs[i] : kNone);
}

TEST(SkipMpfOmapV3, LaysDevicesOutAsTheQualcommPartitionScheme) {
  const std::vector<Part> parts = {{0, 49, 40}, {50, 99, 45}};
  const bbmtest::SocketLists bad = {{{}, {3, 4}, {52, 53, 54}, {49, 50}}};
  const skipruns::Run want = skipruns::LayOut(
      kQmpf, kGeo, [&](SchemeHarness& h) { partcases::SetParts(h, parts, 16); }, bad);
  const skipruns::Run got = skipruns::LayOut(
      kId, kGeo,
      [&](SchemeHarness& h) {
        SetPartsWith(h, parts, {1, 4});
      },
      bad);
  EXPECT_EQ(got.map, want.map);
  EXPECT_EQ(got.dev, want.dev);
  EXPECT_FALSE(got.marks.has_value());
  // The same blocks deselected, with 240 more BlockSelectDone for indexes 255 down to 16.
  std::vector<std::string> selects(240, "done");
  selects.insert(selects.end(), want.selects.begin(), want.selects.end());
  EXPECT_EQ(got.selects, selects);
  // A 128-block device still has a counter for each of the 256 partitions.
  SchemeHarness h(kGeo);
  std::vector<Part> many;
  for (u32 i = 0; i < 200; ++i) many.push_back(i < 128 ? Part{i, i, 1} : Part{kNone, 0, 0});
  SetPartsWith(h, many, {});
  h.Create(kId);
  EXPECT_FALSE(h.Scan({{{5}, {}, {}, {}}}));
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 5 on SKT 4 \n");
}

TEST(SkipMpfOmapV3, OnChipEccForTheBlocksOfAttributeFourPartitions) {
  SchemeHarness h(kGeo);
  SetPartsWith(h, {{0, 9, 10}, {10, 99, 90}, {100, 109, 10}, {110, 127, 18}}, {1, 4, kNone, 0});
  BadBlockMgr& x = h.Create(kId);
  for (int b = 0; b < 128; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(x.QueryExpOnChipECCState(b), b >= 10 && b <= 99 ? 15u : 0u);
  }
  EXPECT_EQ(x.QueryExpOnChipECCState(-1), 0u);
  EXPECT_EQ(x.QueryExpOnChipECCState(128), 0u);
  // The blocks of the partition reach the device's last block; the walk then stops.
  SchemeHarness e(kGeo);
  SetPartsWith(e, {{0, 63, 60}, {64, 128, 10}}, {1, 4});
  BadBlockMgr& y = e.Create(kId);
  EXPECT_EQ(y.QueryExpOnChipECCState(127), 15u);
  e.ExpectError([&] { e.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

TEST(SkipMpfOmapV3, ParameterErrors) {
  {
    SchemeHarness h(kGeo);
    SetPartsWith(h, {{0, 63, 60}, {64, 129, 10}}, {1, 1});
    h.ExpectError([&] { h.Create(kId); }, 553, "Partition End Address exceeds device size.");
  }
  {
    SchemeHarness h(kGeo);
    SetPartsWith(h, {{0, 63, 60}}, {1});
    h.host().clear_param("QMP Partition 256 Attribute");
    h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: QMP Partition 256 Attribute");
  }
}

}  // namespace
