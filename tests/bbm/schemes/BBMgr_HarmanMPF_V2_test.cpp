// The Harman V2 scheme: the Harman rule, plus valid page counts from the fifth partition on
// that leave the tail pages of a partition's last data block unprogrammed.
#include "bbm/schemes/BBMgr_HarmanMPF_V2.h"

#include <gtest/gtest.h>

#include "sixteen_cases.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::Part;

constexpr u32 kHarmanV2 = 221;
constexpr const char* kFile = "..\\BBMgr_HarmanMPF_V2";
const bbmtest::Geometry kGeo{
    .dev_blocks = 64, .img_blocks = 64, .pages_per_block = 64, .max_bad = 8};
const std::vector<Part> kSix = {{0, 9, 5},   {10, 19, 5}, {20, 29, 5},
                                {30, 39, 5}, {40, 49, 2}, {50, 59, 3}};

// The pages of device block `block` of socket `s` that were programmed.
std::vector<u32> PagesOf(const bbmtest::Devices& dev, u32 s, u32 block) {
  std::vector<u32> v;
  for (const auto& [key, bytes] : dev[s])
    if (key.first == block) v.push_back(key.second);
  return v;
}

TEST(HarmanMpfV2Scheme, TheFamilysSelectionWalkAndReport) {
  sixteen::ExpectTwoPartitionSelection<BBMgr_HarmanMPF_V2>(kHarmanV2);
  sixteen::ExpectTwoPartitionMaps(kHarmanV2, "Not enough blocks in partition %d on DUT%d \n");
  sixteen::ExpectPartitionErrors(kHarmanV2, {.dev_blocks = 64, .img_blocks = 64}, kFile);
  EXPECT_EQ(sixteen::MarkList(kHarmanV2, {.dev_blocks = 16, .img_blocks = 16}, 0, 0, 0, 64),
            sixteen::Marks(64, {{0, 3}, {5, 3}}));
}

TEST(HarmanMpfV2Scheme, ValidPageCountsCutTheLastDataBlocks) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kSix, 16);
  h.host().set_param("QMP Partition 5 validpagecnt", 70);   // R = 6: pages 7-63 left out
  h.host().set_param("QMP Partition 6 validpagecnt", 130);  // R = 2: pages 3-63 left out
  auto& x = h.Create(kHarmanV2);
  EXPECT_EQ(h.as<BBMgr_HarmanMPF_V2>().m_partCount, 6u);
  // Socket 1's bad block moves partition 5's last data block up one block.
  ASSERT_FALSE(h.Scan({{{}, {40}, {}, {}}}));
  const auto dev = h.Program();
  EXPECT_EQ(PagesOf(dev, 0, 40), partcases::Range(0, 63));
  EXPECT_EQ(PagesOf(dev, 0, 41), partcases::Range(0, 6));
  EXPECT_EQ(PagesOf(dev, 1, 42), partcases::Range(0, 6));
  EXPECT_EQ(PagesOf(dev, 0, 52), partcases::Range(0, 2));
  EXPECT_EQ(PagesOf(dev, 0, 33), partcases::Range(0, 63));  // partitions 1-4 are not cut
  EXPECT_EQ(dev[0].at({41, 6}), h.ImagePage(41, 6));
  // Read-back takes every page of the image block.
  u8* target = nullptr;
  ImagePageInfo info = h.Window();
  x.PageDataGetRead(41, 30, target, info);
  EXPECT_NE(target, nullptr);
}

TEST(HarmanMpfV2Scheme, CountsAreReadOnlyFromTheFifthUsedPartitionOn) {
  {
    // Four partitions: no count is read, no page left out.
    SchemeHarness h(kGeo);
    partcases::SetParts(h, std::vector<Part>(kSix.begin(), kSix.begin() + 4), 16);
    h.Create(kHarmanV2);
    EXPECT_EQ(h.as<BBMgr_HarmanMPF_V2>().m_partCount, 4u);
  }
  {
    SchemeHarness h(kGeo);
    partcases::SetParts(h, kSix, 16);
    h.host().set_param("QMP Partition 5 validpagecnt", 70);
    h.ExpectError([&] { h.Create(kHarmanV2); }, 553,
                  "Missing parameter: QMP Partition 6 validpagecnt");
  }
  {
    // A count below pages x (Length - 1) wraps: nothing is left out.
    SchemeHarness h(kGeo);
    partcases::SetParts(h, kSix, 16);
    h.host().set_param("QMP Partition 5 validpagecnt", 10);
    h.host().set_param("QMP Partition 6 validpagecnt", 128 + 63);
    h.Create(kHarmanV2);
    ASSERT_FALSE(h.Scan({}));
    const auto dev = h.Program();
    EXPECT_EQ(PagesOf(dev, 2, 41), partcases::Range(0, 63));
    EXPECT_EQ(PagesOf(dev, 2, 52), partcases::Range(0, 63));
  }
}

// A used partition without data has no last data block: the block before it (here the last
// data block of the partition below) keeps all its pages.
TEST(HarmanMpfV2Scheme, APartitionWithoutDataCutsNoPageOfItsNeighbour) {
  SchemeHarness h(kGeo);
  std::vector<Part> parts = kSix;
  parts[4] = {35, 49, 0};
  parts[3] = {30, 34, 5};
  partcases::SetParts(h, parts, 16);
  h.host().set_param("QMP Partition 5 validpagecnt", 0xFFFFFFFFu - 63);
  h.host().set_param("QMP Partition 6 validpagecnt", 192);
  h.Create(kHarmanV2);
  ASSERT_FALSE(h.Scan({}));
  const auto dev = h.Program();
  EXPECT_EQ(PagesOf(dev, 3, 34), partcases::Range(0, 63));
}

}  // namespace
