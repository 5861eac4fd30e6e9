// The Qualcomm MSM6100 EFS scheme: the boot/code partition from block 0, the gap not
// programmed, the file system from its device block, and the checks after the scan.
#include "bbm/schemes/BBMgr_QualcommEFS.h"

#include <gtest/gtest.h>

#include "efs_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using efscases::Efs;
using efscases::kNone;

constexpr u32 kEfs = 9;
// The defaults (boot 900, file system at 1023 in the image and on the device) need a device of
// more than 1023 blocks; one page per block keeps it small.
const Geometry kBig{.dev_blocks = 2048, .img_blocks = 2048, .pages_per_block = 1, .max_bad = 40};
// A small layout: 20 boot blocks, the gap 20 .. 29, the file system from device block 32.
const Geometry kSmall{.dev_blocks = 64, .img_blocks = 64, .max_bad = 6};
const Efs kSmallEfs{20, 30, 32};

TEST(QualcommEfsScheme, DefaultsDeselectTheGap) {
  SchemeHarness h(kBig);
  auto& x = h.Create(kEfs);
  const auto& efs = h.as<BBMgr_QualcommEFS>();
  EXPECT_EQ(efs.m_boot_size, 900u);
  EXPECT_EQ(efs.m_img_fs_start, 1023u);
  EXPECT_EQ(efs.m_dev_fs_start, 1023u);
  EXPECT_EQ(efs.m_fs_pad_max, 123u);
  std::vector<std::string> want;
  for (u32 b = 900; b < 1023; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  want.push_back("done");  // the series is committed, so the host applies it
  EXPECT_EQ(h.BlockSelectLog(), want);

  ASSERT_FALSE(h.Scan({{{5, 950}, {}, {}, {}}}));
  const auto map = h.Translation();
  EXPECT_EQ(map[0][5], 6u);
  EXPECT_EQ(map[0][899], 900u);
  EXPECT_EQ(map[0][1023], 1023u);
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(map[s][900], kNone);
  EXPECT_EQ(map[1][5], 5u);
  (void)x;
}

TEST(QualcommEfsScheme, LayoutPerSocket) {
  SchemeHarness h(kSmall);
  efscases::SetEfs(h, kSmallEfs);
  h.Create(kEfs);
  const std::vector<bbmtest::SocketLists> cases = {
      {},
      // Bad blocks in the boot/code partition push it up; bad blocks between its end and the
      // file system shift nothing; bad blocks of the file system push it up; the padding (12)
      // is not exceeded.
      {{{1, 2, 3}, {25, 30, 31}, {33, 34, 60}, {19, 20, 21, 22, 23, 24}}},
  };
  for (const auto& bad : cases)
    h.ExpectLayout({bad, efscases::ExpectedMaps(kSmallEfs, 58, bad, false)});
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({22, 0}), h.ImagePage(19, 0));  // boot's last block behind three bad ones
  EXPECT_EQ(dev[0].count({23, 0}), 0u);               // the gap programs nothing
  EXPECT_EQ(dev[2].at({35, 1}), h.ImagePage(31, 1));
}

TEST(QualcommEfsScheme, AFileSystemRunningPastTheDeviceIsError40) {
  SchemeHarness h(kSmall);
  efscases::SetEfs(h, {20, 30, 40});  // 28 file-system blocks from block 40: 12 too many
  BadBlockMgr& x = h.Create(kEfs);
  ASSERT_FALSE(h.Scan({}));
  u32 phys[4] = {};
  x.BlockNumTranslate(53, phys);
  EXPECT_EQ(phys[0], 63u);
  h.ExpectError([&] { x.BlockNumTranslate(54, phys); }, 40, "");
}

TEST(QualcommEfsScheme, ChecksAfterTheScan) {
  struct Case {
    const char* what;
    std::vector<u32> bad;  // socket 0's
    std::string line;      // "" when the socket passes
  };
  std::vector<u32> padding;
  for (u32 b = 1; b <= 124; ++b) padding.push_back(b);
  const std::vector<Case> cases = {
      {"file-system start bad", {5, 1023}, "Device FS Start block is bad on DUT 4."},
      {"padding", padding,
       "There are too many bad blocks before the FS start on the device need:123 blocks of "
       "padding on DUT4 \n"},
      {"fits", {5, 950, 1022, 1024}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Geometry g = kBig;
    g.max_bad = 130;
    SchemeHarness h(g);
    h.Create(kEfs);
    efscases::ExpectSocket0Check(h, c.bad, c.line);
  }
}

TEST(QualcommEfsScheme, TheHostsStopAnswerBuildsNoMap) {
  SchemeHarness h(kSmall);
  efscases::SetEfs(h, kSmallEfs);
  h.Create(kEfs);
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{}, {32}, {}, {}}}));
  EXPECT_EQ(h.Translation(1)[0][0], kNone);
}

TEST(QualcommEfsScheme, ParameterErrors) {
  struct Case {
    Efs efs;
    std::string text;
  };
  for (const Case& c :
       {Case{{20, 33, 32}, "Device FS start is less than the Image FS start."},
        Case{{40, 30, 32}, "EFS: Boot/Code Partition Size exceeds EFS: Device Start block."}}) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(kSmall);
    efscases::SetEfs(h, c.efs);
    h.ExpectError([&] { h.Create(kEfs); }, 553, c.text);
  }
  SchemeHarness h(kSmall);
  efscases::SetEfs(h, kSmallEfs);
  h.host().fail_alloc_at_least(64 * 4);
  h.ExpectError([&] { h.Create(kEfs); }, 553, "Allocation of the block maps failed.");
}

}  // namespace
