// Whole jobs through the schemes whose devices carry tables of their own.
//
// "Datalight FlashFX Pro 3.0": four sockets with different bad blocks hold the image in place,
// the replaced blocks in the reserve, and the two map copies whose pages are checked byte for
// byte against the format.
//
// "BBM ICERA": a first job programs four sockets (the erased devices hold no table yet, so the
// factory marks give the bad blocks) and its devices hold exactly the layout; a second job powers
// the same devices up again, reads each socket's bad-block bitmap back from the header blocks and
// verifies the image with the bad blocks the table gives, even once the factory marks are gone.
#include <gtest/gtest.h>

#include <algorithm>

#include "bbm/schemes/flashfx_cases.h"
#include "e2e/layout_check.h"
#include "tools/nandprog/dump.h"

namespace {

using nandprog::Op;

// The shipped large-page device cut to `blocks` blocks of 4 pages.
nandprog::Geometry Device(u32 blocks) {
  nandprog::Geometry g =
      nandprog::ReadDeviceFile(std::filesystem::path(nandprog::DefaultParamsFile()).parent_path() /
                               "devices" / "lp2048x8.device");
  g.blocks = g.image_blocks = blocks;
  g.pages_per_block = 4;
  return g;
}

using e2e::AnyLineContains;

TEST(DatalightJob, EveryDeviceHoldsTheImageAndItsMapCopies) {
  using ffxcases::kBad;
  using ffxcases::kCopy;
  using ffxcases::kFree;
  constexpr u32 kRepl = 0x80000000;
  // The reserve is 12 blocks (500 to 511).
  const nandprog::Geometry g = Device(512);
  // Host socket 1: none; 2: three user blocks; 3: two reserved blocks, the top one among them;
  // 4: a user block and the two blocks under the top, so the copies move down.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {1, 2, 3}}, {3, {505, 511}}, {4, {7, 509, 510}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(76, g, 12, bad);
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;

  struct Want {
    u32 copy0;
    std::vector<u32> entries;
  };
  const std::map<u32, Want> want = {{1, {510, {kCopy, kCopy}}},
                                    {2, {510, {kCopy, kCopy, kRepl + 1, kRepl + 2, kRepl + 3}}},
                                    {3, {509, {kBad, kCopy, kCopy, kFree, kFree, kFree, kBad}}},
                                    {4, {507, {kRepl + 7, kBad, kBad, kCopy, kCopy}}}};
  const bbmtest::Geometry hg{.dev_blocks = g.blocks,
                             .img_blocks = g.image_blocks,
                             .pages_per_block = g.pages_per_block,
                             .main_words = g.main_words,
                             .spare_words = g.spare_words};
  // 500 user blocks, blocks of 8192 bytes (stored as the count), 12 reserved blocks.
  const ffxcases::Header header = ffxcases::DeviceHeader(500, 8192, 12);
  for (const auto& [s, w] : want) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    for (u32 j = 0; j < 2; ++j) {
      EXPECT_EQ(dev.page(w.copy0 + j, 0), ffxcases::MapPage(hg, header, j, w.entries)) << j;
      for (u32 p = 1; p < g.pages_per_block; ++p) EXPECT_TRUE(dev.page_is_erased(w.copy0 + j, p));
    }
  }
  // The replaced user blocks hold their image blocks.
  const u32 page = g.page_bytes();
  const sim::NandDevice& two = job.board().dut(nandprog::Dut(2));
  const std::vector<u8> block2(cfg.image.begin() + 2 * 4 * page,
                               cfg.image.begin() + (2 * 4 + 1) * page);
  EXPECT_EQ(two.page(508, 0), block2);
  const sim::NandDevice& four = job.board().dut(nandprog::Dut(4));
  const std::vector<u8> block7(cfg.image.begin() + 7 * 4 * page,
                               cfg.image.begin() + (7 * 4 + 1) * page);
  EXPECT_EQ(four.page(511, 0), block7);

  // Every page of every device is what the scheme writes, and nothing else.
  e2e::ExpectJobLayout(cfg);
}

TEST(IceraJob, SecondPowerUpReadsTheTableBack) {
  nandprog::Geometry g = Device(256);
  g.max_bad = 16;
  // Host socket 1: none; 2: a boot-copy block; 3: file-system blocks; 4: a boot-reserve block,
  // a file-system block and a block past the image.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5}}, {3, {20, 21, 60}}, {4, {9, 33, 250}}};
  const std::vector<nandprog::Param> detection = {{"bad block detection", 2, ""}};
  e2e::TempDir dir("nandprog_icera");
  const nandprog::JobConfig first_cfg = e2e::SchemeJob(152, g, 40, bad, detection);
  {
    nandprog::Job first(first_cfg);
    const nandprog::JobResult r = first.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    EXPECT_TRUE(AnyLineContains(r.log, "Use BBMARK_DEFAULT BB mark style As error met"))
        << "no table yet";
    ASSERT_EQ(nandprog::WriteDumps(first, dir.path), "");
  }
  e2e::ExpectJobLayout(first_cfg);

  // The factory marks are taken out of the dumps: the second job knows the bad blocks only from
  // the tables.
  e2e::ClearFactoryMarks(dir.path, g, bad);
  nandprog::JobConfig cfg = e2e::SchemeJob(152, g, 40, {}, detection);
  cfg.load_dir = dir.path;
  cfg.ops = {Op::Verify};
  // The table's bad blocks are the first scan's.
  e2e::ExpectVerifyFromTables(cfg, bad);
}

}  // namespace
