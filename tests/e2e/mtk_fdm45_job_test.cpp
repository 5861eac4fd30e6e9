// "MTK NAND FDM 4.5" in whole jobs: four sockets with different factory bad blocks get the code
// partitions, the reserving partition and the file-system unit; every device byte for byte as
// the scheme harness says, a few rewritten pages against the format itself, and a second job
// started from the dumps finds the same layout and verifies it.
#include <gtest/gtest.h>

#include "bbm/schemes/mtk_cases.h"
#include "e2e/layout_check.h"
#include "tools/nandprog/dump.h"

namespace {

using nandprog::Op;

// Boot 0-3, partition 2 at 4, an MR list partition at 8, a RESB partition at 20 reserving 14
// blocks for its 10, an MR list partition at 30, the file-system unit from block 48 with 200
// data blocks (header image block 248, placement table in image block 249).
std::vector<nandprog::Param> Params() {
  const std::vector<mtkcases::Part> parts = {{0, 4, 1, 0, 0},  {4, 4, 1, 0, 0},
                                             {8, 12, 1, 1, 0}, {20, 10, 1, 2, 14},
                                             {30, 6, 1, 1, 0}, {48, 256, 0, 0, 200}};
  std::vector<nandprog::Param> p;
  for (u32 i = 0; i < 16; ++i) {
    const mtkcases::Part part = i < parts.size() ? parts[i] : mtkcases::Part{};
    const std::string n = "MTK Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", part.start, ""});
    p.push_back({n + "Size", part.size, ""});
    p.push_back({n + "CodeFlag", part.code, ""});
    p.push_back({n + "MRFlag", part.flag, ""});
    p.push_back({n + "Max blocks", part.max, ""});
  }
  p.push_back({"Version", 1, ""});
  p.push_back({"Feature set", 0, ""});
  return p;
}

// Socket 1 none; 2 one in the reserved room; 3 two in the file system; 4 one in the plain area,
// which moves every code block, and three in the file system.
const std::map<u32, std::set<u32>> kBad = {
    {1, {}}, {2, {22}}, {3, {60, 100}}, {4, {9, 50, 51, 300}}};

nandprog::JobConfig Job(const nandprog::Geometry& g, const std::map<u32, std::set<u32>>& bad) {
  nandprog::JobConfig cfg = e2e::SchemeJob(157, g, 249, bad, Params());
  cfg.image.resize(static_cast<std::size_t>(250 * g.block_bytes()), 0xFF);
  const std::size_t table = static_cast<std::size_t>(249 * g.block_bytes());
  for (u32 k = 0; k < 200; ++k) store_le32(&cfg.image[table + 4 * k], k);
  cfg.ops = {Op::Id, Op::Erase, Op::Blank, Op::Program, Op::Verify};
  return cfg;
}

std::vector<u8> ImagePage(const nandprog::JobConfig& cfg, u32 block, u32 page) {
  const nandprog::Geometry& g = cfg.geometry;
  const std::size_t at =
      static_cast<std::size_t>((u64{block} * g.pages_per_block + page) * g.page_bytes());
  return std::vector<u8>(cfg.image.begin() + at, cfg.image.begin() + at + g.page_bytes());
}

TEST(MtkFdm45Job, EveryDeviceHoldsTheLayoutAndASecondJobVerifiesIt) {
  const nandprog::Geometry g = e2e::ShrinkDevice(320, 8, 16);
  const nandprog::JobConfig cfg = Job(g, kBad);
  e2e::TempDir dir("mtk_fdm45");
  {
    nandprog::Job job(cfg);
    const nandprog::JobResult r = job.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    // From the format alone: the super-block header keeps the image's spare; socket 4's unit
    // header carries 12 plus its three bad blocks of the unit, in the unit's first block.
    std::vector<u8> header = ImagePage(cfg, 4, 0);
    std::memcpy(header.data(), "MTK_FOTA_SUPER_BLOCK_HEADER_V01", 31);
    std::vector<u8> unit = ImagePage(cfg, 248, 0);
    store_le32(&unit[64], 15);
    store_le32(&unit[320], 15);
    mtkcases::SpareV1(unit, g.main_bytes(), true, 15);
    const sim::NandDevice& dut4 = job.board().dut(nandprog::Dut(4));
    EXPECT_TRUE(dut4.page(4, 0) == header);
    EXPECT_TRUE(dut4.page(48, 0) == unit);
    ASSERT_EQ(nandprog::WriteDumps(job, dir.path), "");
  }
  e2e::ExpectJobLayout(cfg);

  nandprog::JobConfig second = Job(g, {});
  second.load_dir = dir.path;
  second.ops = {Op::Verify};
  nandprog::Job job(second);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(job.factory_bad(s), kBad.at(s));
    EXPECT_FALSE(r.sockets[s - 1].failed);
    EXPECT_GT(r.sockets[s - 1].pages_verified, 0u);
  }
}

}  // namespace
