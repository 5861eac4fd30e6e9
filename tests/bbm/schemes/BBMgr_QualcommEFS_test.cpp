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

// The three EFS schemes (6280 EFS raises its errors from the MSM6100 EFS code, as it inherits
// Initialize): a file system whose blocks run past the device with no bad block at all fails
// every socket alike, so Initialize refuses it. On kSmall 58 image blocks are programmed.
TEST(EfsSchemes, AFileSystemRunningPastTheDeviceIsRefused) {
  struct Case {
    u32 id;
    Efs efs;
    std::string text;  // "" when Initialize passes
    const char* file;
  };
  const char* const efs_file = "..\\BBMgr_QualcommEFS";
  const char* const skip_file = "..\\BBMgr_QualcommSkipEFS";
  const std::string past64 =
      "EFS: Device Start block = 64: the file system's 28 blocks run past "
      "the device's 64 blocks";
  const std::string past40 =
      "EFS: Device Start block = 40: the file system's 28 blocks run past "
      "the device's 64 blocks";
  const std::vector<Case> cases = {
      {9, {20, 30, 40}, past40, efs_file},  // 40 .. 67
      {56, {20, 30, 40}, past40, efs_file},
      {43, {20, 30, 40}, past40, skip_file},
      {9, {20, 30, 64}, past64, efs_file},  // wholly past the device
      {43, {20, 30, 64}, past64, skip_file},
      {9, {20, 30, 36}, "", efs_file},  // 36 .. 63: the last block is the device's last
      {43, {20, 30, 36}, "", skip_file},
      {9, {20, 58, 100}, "", efs_file},  // no file-system block is programmed
      {43, {20, 58, 100}, "", skip_file},
      // The MSM6100 file system begins behind a longer boot/code partition (18 blocks from 40);
      // the Skip scheme's begins at the image's file-system start all the same (28 blocks).
      {9, {40, 30, 40}, "", efs_file},
      {43, {40, 30, 40}, past40, skip_file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.id << ": " << c.efs.boot << " " << c.efs.img_fs << " " << c.efs.dev_fs);
    SchemeHarness h(kSmall);
    efscases::SetEfs(h, c.efs);
    if (c.text.empty()) {
      h.Create(c.id);
      EXPECT_FALSE(h.Scan({}));
      EXPECT_TRUE(h.host().socket_fails().empty());
      continue;
    }
    bbmtest::ExpectHostError([&] { h.Create(c.id); }, 553, c.text, c.file);
  }
}

// The three EFS schemes: the algorithm programs the image blocks below NumBlocksProgGet (the
// device's last m_blk_bad_max are kept for bad blocks). Boot code that the image holds on a
// boot/code partition block past them would be lost on every socket, so Initialize refuses it;
// a partition whose blocks there are past the image's end, or past the image file (erased), is
// accepted. kSmall: 58 blocks programmed.
TEST(EfsSchemes, BootCodePastTheBlocksProgrammedIsRefused) {
  struct Case {
    Efs efs;  // {0, 0, 0}: no parameter, the defaults (900, 1023, 1023)
    u32 img_blocks;
    u32 file_blocks;   // the image file's blocks; 0: the whole image area
    std::string text;  // "" when Initialize passes
  };
  const std::string past58 =
      " image block 58 holds boot code past the 58 blocks programmed (the device's last 6 are "
      "kept for bad blocks)";
  const std::vector<Case> cases = {
      {{58, 60, 60}, 64, 0, ""},  // the last boot block is the last block programmed
      {{59, 60, 60}, 64, 0, "EFS: Boot/Code Partition Size = 59:" + past58},
      {{59, 60, 60}, 64, 58, ""},  // block 58 is past the image file
      {{0, 0, 0}, 64, 0, "EFS: Boot/Code Partition Size = 900:" + past58},
      {{0, 0, 0}, 64, 40, ""},
      {{64, 64, 64}, 58, 0, ""},  // the image ends at the blocks programmed
      {{64, 64, 64}, 59, 0, "EFS: Boot/Code Partition Size = 64:" + past58},
  };
  for (const u32 id : {9u, 56u, 43u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << id << ": " << c.efs.boot << " " << c.efs.img_fs << " " << c.efs.dev_fs << ", "
                   << c.img_blocks << " image blocks, " << c.file_blocks << " in the file");
      Geometry g = kSmall;
      g.img_blocks = c.img_blocks;
      SchemeHarness h(g);
      if (c.efs.boot) efscases::SetEfs(h, c.efs);
      h.image();  // the pattern, every page holding data
      if (c.file_blocks) {
        std::vector<u8> file = h.image();
        file.resize(file.size() / c.img_blocks * c.file_blocks);
        h.SetImage(std::move(file));
      }
      if (c.text.empty()) {
        BadBlockMgr& x = h.Create(id);
        EXPECT_EQ(x.NumBlocksProgGet(), 58u);
        EXPECT_FALSE(h.Scan({}));
        EXPECT_TRUE(h.host().socket_fails().empty());
        continue;
      }
      bbmtest::ExpectHostError([&] { h.Create(id); }, 553, c.text,
                               id == 43 ? "..\\BBMgr_QualcommSkipEFS" : "..\\BBMgr_QualcommEFS");
    }
  }
}

// One socket's bad blocks in the file system, within the allowance, push its last block past
// the device: that socket fails and the others are programmed.
TEST(EfsSchemes, OneSocketsFileSystemPastTheDeviceFailsThatSocket) {
  for (const u32 id : {9u, 56u, 43u}) {
    SCOPED_TRACE(id);
    SchemeHarness h(kSmall);
    efscases::SetEfs(h, kSmallEfs);  // 28 file-system blocks from 32: four to spare
    h.Create(id);
    // Socket 1: five bad blocks in the file system, its last block would be 64; socket 2: four,
    // its last block is 63.
    const bbmtest::SocketLists bad = {{{}, {40, 41, 42, 43, 44}, {40, 41, 42, 43}, {}}};
    ASSERT_FALSE(h.Scan(bad));
    EXPECT_EQ(h.host().log().back(),
              "The file system's last block 64 lies beyond the device's 64 blocks on DUT3 \n");
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
    auto want = efscases::ExpectedMaps(kSmallEfs, 58, bad, id == 43);
    EXPECT_EQ(want[1][57], 64u);
    want[1][57] = kNone;  // the failed socket's block past the device names no block
    EXPECT_EQ(h.Translation(), want);
    const auto dev = h.Program();
    EXPECT_TRUE(dev[1].empty());  // the failed socket is out of the job
    EXPECT_EQ(dev[2].at({63, 3}), h.ImagePage(57, 3));
    EXPECT_EQ(dev[0].at({59, 0}), h.ImagePage(57, 0));
    // The host's stop answer ends the power-up.
    h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
    EXPECT_TRUE(h.Scan(bad));
  }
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
