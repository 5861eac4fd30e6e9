// "Skip with Partition style" (ID 120): the boot partition repeats the image's first block from
// the copy taken at Initialize, the other windows skip their own bad blocks, and the parameter
// checks.
#include "bbm/schemes/BBMgr_SkipMPF_OMAP.h"

#include <gtest/gtest.h>

#include "smp_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using smpcases::InBlocks;
using smpcases::Pages;

constexpr u32 kOmap = 120;
constexpr u32 kPpb = 4;
const Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .pages_per_block = kPpb, .max_bad = 8};
// The boot partition in blocks 0-3, then blocks 16-31 with 10 blocks of data, 40-50 with 8.
const std::vector<Pages> kParts = {InBlocks(0, 3, 1, kPpb), InBlocks(16, 31, 10, kPpb),
                                   InBlocks(40, 50, 8, kPpb)};

// The map the format gives: the boot partition holds Size - 1 blocks of data.
bbmtest::SocketLists Maps(const bbmtest::SocketLists& bad) {
  auto windows = smpcases::Blocks(kParts, kPpb);
  windows[0].length = 3;
  return partcases::ExpectedMaps(64, windows, bad);
}

TEST(SkipMpfOmapScheme, BootCopiesAndTails) {
  // The format's case: 64 pages per block, partition 1 in pages 0-255 (blocks 0-3), partition 2
  // in blocks 16-31 with a Length of 10 blocks.
  SchemeHarness h({.dev_blocks = 64,
                   .img_blocks = 64,
                   .pages_per_block = 64,
                   .max_bad = 8,
                   .main_words = 16,
                   .spare_words = 4});
  h.image();
  smpcases::SetSmp(h, {{0, 255, 64}, InBlocks(16, 31, 10, 64)});
  h.Create(kOmap);
  std::vector<std::string> want = {"1:0:1", "1:1:1", "1:2:1", "1:3:0"};
  for (const auto& t : partcases::DeselectedDown(31, 26)) want.push_back(t);
  want.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), want);
  EXPECT_EQ(h.as<BBMgr_SkipMPF_OMAP>().m_parts[0].length, 3u);

  ASSERT_FALSE(h.Scan({}));
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s)
    for (u32 b = 0; b < 3; ++b)
      for (u32 p = 0; p < 64; p += 21) EXPECT_EQ(dev[s].at({b, p}), h.ImagePage(0, p)) << b;
  EXPECT_EQ(dev[0].count({3, 0}), 0u);
  EXPECT_EQ(dev[0].at({16, 5}), h.ImagePage(16, 5));
  EXPECT_EQ(dev[0].count({26, 0}), 0u);
}

TEST(SkipMpfOmapScheme, EachWindowSkipsOnlyItsOwnBadBlocks) {
  SchemeHarness h(kGeo);
  h.image();
  smpcases::SetSmp(h, kParts);
  h.Create(kOmap);
  // Block 1 bad: logical 0 -> 0, 1 -> 2, 2 -> 3. Bad blocks outside the windows shift nothing.
  const std::vector<bbmtest::SocketLists> cases = {
      {},
      {{{1}, {17, 18}, {5, 33, 41}, {2, 16, 40, 45, 46}}},
  };
  for (const auto& bad : cases) h.ExpectLayout({bad, Maps(bad)});
  EXPECT_EQ(h.Translation()[0][1], 2u);
  EXPECT_TRUE(h.host().socket_fails().empty());
}

TEST(SkipMpfOmapScheme, ALaterImageRefillLeavesTheBootPagesAlone) {
  SchemeHarness h(kGeo);
  h.image();
  smpcases::SetSmp(h, kParts);
  h.Create(kOmap);
  const std::vector<u8> boot0 = h.ImagePage(0, 0);
  // The host reloads its image window with other data after Initialize.
  h.SetImage(std::vector<u8>(h.image().size(), 0x3C));
  ASSERT_FALSE(h.Scan({{{1}, {}, {}, {}}}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({0, 0}), boot0);
  EXPECT_EQ(dev[0].at({2, 0}), boot0);
  EXPECT_EQ(dev[0].at({3, 0}), boot0);
  EXPECT_EQ(dev[0].count({1, 0}), 0u);
  EXPECT_EQ(dev[0].at({16, 0}), h.ImagePage(16, 0));
}

TEST(SkipMpfOmapScheme, AWindowShortOfGoodBlocksFailsItsSocket) {
  SchemeHarness h(kGeo);
  h.image();
  smpcases::SetSmp(h, kParts);
  h.Create(kOmap);
  // A second bad block in the boot partition fails socket 2 (DUT2).
  EXPECT_FALSE(h.Scan({{{}, {}, {1, 2}, {}}}));
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 0 on DUT2 \n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{}, {}, {1, 2}, {}}}));
}

TEST(SkipMpfOmapScheme, ParameterErrors) {
  struct Case {
    const char* what;
    std::vector<Pages> parts;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"end past the device",
       {InBlocks(0, 3, 1, kPpb), {64, 65 * kPpb, 4}},
       "Partition End Address exceeds device size."},
      {"inverted",
       {InBlocks(0, 3, 1, kPpb), {80, 70, 4}},
       "SMP Partition 2 End lies below SMP Partition 2 Start"},
      {"length above the window",
       {InBlocks(0, 3, 1, kPpb), InBlocks(16, 31, 17, kPpb)},
       "SMP Partition 2 Length exceeds the 16 blocks of its partition"},
      {"overlapping",
       {InBlocks(0, 3, 1, kPpb), InBlocks(3, 31, 1, kPpb)},
       "SMP Partition 2 Start to SMP Partition 2 End overlaps SMP Partition 1 Start to SMP "
       "Partition 1 End"},
      // Partition 1's boot pages go to every block up to its End: data below it would be lost.
      {"below the boot partition",
       {InBlocks(10, 13, 1, kPpb), InBlocks(0, 5, 4, kPpb)},
       "SMP Partition 2 Start lies below SMP Partition 1 Start"},
      {"a later partition below the boot partition",
       {InBlocks(10, 13, 1, kPpb), InBlocks(20, 30, 4, kPpb), InBlocks(0, 5, 4, kPpb)},
       "SMP Partition 3 Start lies below SMP Partition 1 Start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    h.image();
    smpcases::SetSmp(h, c.parts);
    h.ExpectError([&] { h.Create(kOmap); }, 553, c.text);
  }
  {
    SchemeHarness h(kGeo);
    h.host().set_param("SMP Partition Number", 17);
    h.ExpectError([&] { h.Create(kOmap); }, 553,
                  "SMP Partition Number = 17 exceeds the 16 partitions supported");
  }
  {
    // No image to copy the boot block from.
    SchemeHarness h(kGeo);
    smpcases::SetSmp(h, kParts);
    h.ExpectError([&] { h.Create(kOmap); }, 553,
                  "The image's first block could not be read for the boot partition.");
  }
  SchemeHarness h(kGeo);
  h.image();
  smpcases::SetSmp(h, {InBlocks(0, 3, 1, kPpb), {16 * kPpb, 64 * kPpb, 4}});
  h.Create(kOmap);
  h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

}  // namespace
