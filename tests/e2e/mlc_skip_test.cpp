// Whole jobs with the MLC skip schemes on a device of 128 pages per block: four sockets with
// different factory bad blocks, and the page rule of each scheme seen on the devices.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "e2e/e2e_support.h"

namespace {

using nandprog::Op;

// 24 blocks of 128 pages of 2048 + 64 bytes with at most 4 bad blocks: large enough for the
// held-back pages 126 and 127 of image block 0, small enough for a fast job.
nandprog::Geometry MlcDevice() { return e2e::ShrinkDevice(24, 128, 4); }

const std::map<u32, std::set<u32>> kBad = {{1, {}}, {2, {1}}, {3, {2, 3}}, {4, {5, 11, 23}}};

nandprog::JobConfig MlcJob(const nandprog::Geometry& g, u32 scheme) {
  nandprog::JobConfig cfg = e2e::Config(g, g.blocks - g.max_bad, kBad);
  cfg.params.push_back({"Bad block handling type", scheme, ""});
  cfg.ops = {Op::Id, Op::Erase, Op::Blank, Op::Program, Op::Verify};
  return cfg;
}

u8* Page(std::vector<u8>& image, const nandprog::Geometry& g, u32 blk, u32 page) {
  return &image[(std::size_t{blk} * g.pages_per_block + page) * g.page_bytes()];
}

// "Skip Bad Blocks for MLC": pages 2 to 5, 126 and 127 of image block 0 stay erased in every
// socket, every other image page lies in its socket's skip block, and the job verifies.
TEST(MlcSkipJob, HeldBackPagesOfBlockZeroStayErased) {
  const nandprog::Geometry g = MlcDevice();
  ASSERT_EQ(g.pages_per_block, 128u);
  nandprog::JobConfig cfg = MlcJob(g, 98);
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;

  // The devices hold the image with the held-back pages erased.
  std::vector<u8> expected = cfg.image;
  for (u32 p : {2u, 3u, 4u, 5u, 126u, 127u})
    std::memset(Page(expected, g, 0, p), 0xFF, g.page_bytes());
  const u64 pages = u64{e2e::SkipBlocks(g)} * g.pages_per_block;
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    EXPECT_EQ(e2e::SkipLayoutMismatch(g, kBad.at(s), expected, e2e::DevicePages(dev)), "");
    EXPECT_EQ(r.sockets[s - 1].pages_programmed, pages - 6);
    EXPECT_EQ(dev.count_commands(0x80), pages - 6);
    EXPECT_FALSE(r.sockets[s - 1].failed);
  }
}

// "Skip bad blocks MLC3" in a program job: pages blank in the image are programmed nowhere, the
// others land in each socket's skip blocks, and the verify passes over the erased pages.
TEST(MlcSkipJob, BlankPagesAreLeftErasedByAProgramJob) {
  const nandprog::Geometry g = MlcDevice();
  nandprog::JobConfig cfg = MlcJob(g, 139);
  cfg.job_op = 3;
  u64 blank = 0;
  for (u32 b = 0; b < e2e::SkipBlocks(g); ++b) {
    for (u32 p = 0; p < g.pages_per_block; ++p) {
      if ((b * 7 + p) % 5 != 0) continue;
      std::memset(Page(cfg.image, g, b, p), 0xFF, g.page_bytes());
      ++blank;
    }
  }
  // A page blank but for its last spare byte is programmed.
  std::memset(Page(cfg.image, g, 0, 1), 0xFF, g.page_bytes());
  Page(cfg.image, g, 0, 1)[g.page_bytes() - 1] = 0x7F;

  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  const u64 with_data = u64{e2e::SkipBlocks(g)} * g.pages_per_block - blank;
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    EXPECT_EQ(e2e::SkipLayoutMismatch(g, kBad.at(s), cfg.image, e2e::DevicePages(dev)), "");
    EXPECT_EQ(dev.count_commands(0x80), with_data);
    EXPECT_EQ(r.sockets[s - 1].pages_programmed, with_data);
    EXPECT_FALSE(r.sockets[s - 1].failed);
  }
}

}  // namespace
