// "Mixed style Multiple Partition" in whole jobs: four sockets with different factory bad blocks
// get the skip, none and table partitions, every device byte for byte as the scheme harness says
// (the table pages with their parity included); a second job started from the first one's dumps
// takes the bad blocks from the tables, not from the factory marks.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "bbm/schemes/mixed_style_cases.h"
#include "e2e/layout_check.h"
#include "tools/nandprog/dump.h"

namespace {

using nandprog::Op;

// Skip partition 0-59 (50 blocks of data), none-style 60-79, table partition 88-95 with its two
// table blocks at the top.
std::vector<nandprog::Param> Partitions() {
  std::vector<nandprog::Param> p;
  const auto part = [&](u32 n, u32 start, u32 end, u32 length, u32 attribute) {
    const std::string name = "QMP Partition " + std::to_string(n) + " ";
    p.push_back({name + "Start", start, ""});
    p.push_back({name + "End", end, ""});
    p.push_back({name + "Length", length, ""});
    p.push_back({name + "Attribute", attribute, ""});
  };
  part(1, 0, 59, 50, 0xFFFF0001u);
  part(2, 60, 79, 20, 0xFFFF0000u);
  part(3, 88, 95, 2, 0xFFFF0002u);
  p.push_back({"bad block detection", 2, ""});
  return p;
}

// Socket 1 none; 2 a run in the skip partition; 3 a none-style block and the device's last
// block (a table block); 4 the skip partition's whole allowance.
const std::map<u32, std::set<u32>> kBad = {
    {1, {}}, {2, {3, 4, 5}}, {3, {65, 95}}, {4, {2, 7, 12, 17, 22, 27, 32, 37, 42, 47}}};

nandprog::JobConfig FirstJob(const nandprog::Geometry& g) {
  nandprog::JobConfig cfg = e2e::SchemeJob(156, g, 80, kBad, Partitions());
  // Image blocks outside the partitions' data are blank: the host programs only the data.
  std::memset(&cfg.image[50 * g.block_bytes()], 0xFF, 10 * g.block_bytes());
  cfg.ops = {Op::Id, Op::Erase, Op::Blank, Op::Program, Op::Verify};
  return cfg;
}

TEST(MixedStyleJob, PartitionsAndTablesLandByteForByte) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  const nandprog::JobConfig cfg = FirstJob(g);
  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  // The table pages, from the format alone: socket 3 keeps image block 95's table ("Bbt0") in
  // block 94 (95 is bad) and image block 94's in block 93.
  const sim::NandDevice& dut = job.board().dut(nandprog::Dut(3));
  const std::vector<u8> blank(g.page_bytes(), 0xFF);
  const std::vector<u32> bad3(kBad.at(3).begin(), kBad.at(3).end());
  EXPECT_TRUE(dut.page(94, 0) ==
              mixedcases::TablePage(blank, bad3, g.blocks, g.main_bytes(), 0, true));
  EXPECT_TRUE(dut.page(93, 0) ==
              mixedcases::TablePage(blank, bad3, g.blocks, g.main_bytes(), 0, false));
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
  for (u32 s = 1; s <= 4; ++s) {
    EXPECT_FALSE(r.sockets[s - 1].failed) << s;
    EXPECT_GT(r.sockets[s - 1].pages_programmed, 0u) << s;
  }
}

TEST(MixedStyleJob, ASecondPowerUpReadsTheTablesBack) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  e2e::TempDir dir("mixed_style_tables");
  nandprog::JobConfig first_cfg = FirstJob(g);
  nandprog::Job first(first_cfg);
  const nandprog::JobResult r1 = first.Run();
  ASSERT_EQ(r1.exit_status(), 0) << r1.stop_reason;
  ASSERT_EQ(nandprog::WriteDumps(first, dir.path), "");

  // Socket 2's bad block 4 loses its factory mark in the dump: only its table still says it is
  // bad.
  {
    std::fstream f(nandprog::DumpFile(dir.path, 2),
                   std::ios::in | std::ios::out | std::ios::binary);
    for (u32 p : g.mark_pages) {
      f.seekp(static_cast<std::streamoff>((4 * g.pages_per_block + p) * g.page_bytes() +
                                          g.main_bytes() + g.mark_offset * g.word_bytes()));
      f.put(static_cast<char>(0xFF));
    }
  }
  nandprog::JobConfig cfg = e2e::SchemeJob(156, g, 80, {}, Partitions());
  cfg.image = first_cfg.image;
  cfg.load_dir = dir.path;
  cfg.ops = {Op::Verify};
  nandprog::Job second(cfg);
  const nandprog::JobResult r = second.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  EXPECT_EQ(second.factory_bad(2), (std::set<u32>{3, 5}));
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE(s);
    // The verify passes only with the first job's bad blocks: with block 4 of socket 2 taken
    // as good, image block 3 would be looked for there.
    EXPECT_FALSE(r.sockets[s - 1].failed);
    EXPECT_GT(r.sockets[s - 1].pages_verified, 0u);
  }
  bool listed = false;
  for (const std::string& line : r.log)
    if (line.find("Skt2 bad blocks= < 3> 3, 4, 5,") != std::string::npos) listed = true;
  EXPECT_TRUE(listed);
  bool queried = false;
  for (const std::string& line : r.console)
    if (line.find("BB_TableQueryPage check blk#95, page#0") != std::string::npos) queried = true;
  EXPECT_TRUE(queried);
}

}  // namespace
