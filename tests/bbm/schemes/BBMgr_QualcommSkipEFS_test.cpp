// The Qualcomm MSM EFS Skip scheme: the gap follows the boot/code partition up to the
// file system's first block.
#include "bbm/schemes/BBMgr_QualcommSkipEFS.h"

#include <gtest/gtest.h>

#include "efs_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using efscases::Efs;
using efscases::kNone;

constexpr u32 kSkipEfs = 43;
const Geometry kBig{.dev_blocks = 2048, .img_blocks = 2048, .pages_per_block = 1, .max_bad = 40};

TEST(QualcommSkipEfsScheme, WithoutBadBlocksEveryBlockMapsToItself) {
  SchemeHarness h(kBig);
  h.Create(kSkipEfs);
  ASSERT_FALSE(h.Scan({}));
  EXPECT_EQ(h.Translation(), bbmtest::Same(efscases::Blocks(0, 2008)));
}

TEST(QualcommSkipEfsScheme, TheGapFollowsTheBootPartition) {
  SchemeHarness h(kBig);
  efscases::SetEfs(h, {900, 1000, 1010});
  h.Create(kSkipEfs);
  ASSERT_FALSE(h.Scan({{{5, 950}, {}, {}, {}}}));
  const auto map = h.Translation();
  EXPECT_EQ(map[0][5], 6u);
  for (u32 j = 900; j <= 948; ++j) EXPECT_EQ(map[0][j], j + 1);
  for (u32 j = 949; j <= 999; ++j) EXPECT_EQ(map[0][j], j + 2);
  EXPECT_EQ(map[0][1000], 1010u);
  EXPECT_EQ(map[1][1000], 1010u);
}

TEST(QualcommSkipEfsScheme, GapBlocksReachingTheFileSystemAreLeftOut) {
  SchemeHarness h(kBig);
  efscases::SetEfs(h, {900, 1000, 1000});
  h.Create(kSkipEfs);
  // The gap 900 .. 999 is not programmed; the series is committed.
  EXPECT_EQ(h.BlockSelectLog().size(), 101u);
  EXPECT_EQ(h.BlockSelectLog().front(), "1:900:0");
  EXPECT_EQ(h.BlockSelectLog().back(), "done");
  h.host().select_log.clear();
  ASSERT_FALSE(h.Scan({{{}, {}, {10, 20, 30}, {}}}));
  const auto map = h.Translation();
  EXPECT_EQ(map[2][996], 999u);
  for (u32 j : {997u, 998u, 999u}) EXPECT_EQ(map[2][j], kNone);  // their fallback is unmapped
  EXPECT_EQ(map[2][1000], 1000u);
  // Nothing is taken out of the erase.
  EXPECT_TRUE(h.BlockSelectLog().empty());
}

// The erase selection is one for the four sockets, and the full-device erase reads it by device
// block: a socket whose boot blocks are pushed up onto the device blocks numbered like the
// unmapped gap blocks still has them erased before they are programmed.
TEST(QualcommSkipEfsScheme, EveryBlockASocketProgramsStaysInTheErase) {
  SchemeHarness h({.dev_blocks = 128, .img_blocks = 128, .pages_per_block = 2, .max_bad = 40});
  efscases::SetEfs(h, {40, 70, 70});
  h.Create(kSkipEfs);
  ASSERT_FALSE(h.Scan({{efscases::Blocks(1, 21), {}, {}, {}}}));
  const auto map = h.Translation();
  EXPECT_EQ(map[0][39], 59u);  // the boot blocks reach device block 59
  for (u32 s = 0; s < 4; ++s) {
    for (u32 j = 0; j < 70; ++j) {
      if (map[s][j] == kNone) continue;
      EXPECT_TRUE(h.host().BlockSelected(0, map[s][j])) << "socket " << s << " block " << j;
    }
  }
}

TEST(QualcommSkipEfsScheme, LayoutPerSocket) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 6});
  const Efs efs{20, 30, 32};
  efscases::SetEfs(h, efs);
  h.Create(kSkipEfs);
  const std::vector<bbmtest::SocketLists> cases = {
      {},
      // A bad file-system start block moves the file system up; bad blocks in the boot/code
      // partition push the gap into the file system's first block; bad blocks in the gap; as
      // many bad blocks in the file system as its blocks to spare (the last lands on 63).
      {{{32}, {1, 2, 3}, {22, 24, 26}, {31, 32, 40, 41, 42}}},
  };
  for (const auto& bad : cases) h.ExpectLayout({bad, efscases::ExpectedMaps(efs, 58, bad, true)});
  EXPECT_TRUE(h.host().socket_fails().empty());
  // One more bad block in the file system runs its last block past the device: that socket
  // fails, and its block past the device names no block; the other sockets go on.
  ASSERT_FALSE(h.Scan({{{}, {}, {}, {31, 32, 40, 41, 42, 43}}}));
  EXPECT_EQ(h.host().log().back(),
            "The file system's last block 64 lies beyond the device's 64 blocks on DUT1 \n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x8, 0, 1}}));
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(56, phys);
  EXPECT_EQ(phys[3], 63u);
  h.scheme().BlockNumTranslate(57, phys);
  EXPECT_EQ(phys[0], 59u);
  EXPECT_EQ(phys[3], kNone);
}

TEST(QualcommSkipEfsScheme, ChecksAfterTheScan) {
  SchemeHarness h({.dev_blocks = 2048, .img_blocks = 2048, .pages_per_block = 1, .max_bad = 200});
  h.Create(kSkipEfs);
  EXPECT_FALSE(h.Scan({{efscases::Blocks(1, 125), {}, {}, {}}}));
  EXPECT_EQ(h.host().log().back(),
            "There are too many bad blocks before the FS start on the device need:123 blocks of "
            "padding on DUT4 \n");
  EXPECT_EQ(h.host().socket_fails().size(), 1u);
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{efscases::Blocks(1, 125), {}, {}, {}}}));
}

TEST(QualcommSkipEfsScheme, ParameterErrors) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 6});
  efscases::SetEfs(h, {40, 30, 32});
  h.ExpectError([&] { h.Create(kSkipEfs); }, 553,
                "EFS: Boot/Code Partition Size exceeds EFS: Device Start block.");
  efscases::SetEfs(h, {20, 33, 32});
  h.ExpectError([&] { h.Create(kSkipEfs); }, 553,
                "Device FS start is less than the Image FS start.");
}

}  // namespace
