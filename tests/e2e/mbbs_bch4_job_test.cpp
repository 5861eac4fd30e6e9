// A whole job through the multi bad-block scheme with the BCH-coded table (ID 249): four sockets
// with different bad blocks, every device as the harness lays it, both table copies of every
// socket byte for byte (codes by long division); then a second job on the same devices with
// their factory marks gone, which takes the bad blocks from the tables, programs again and
// writes the tables back with their version raised.
#include <gtest/gtest.h>

#include <string>

#include "bbm/schemes/mbbs_bch4_cases.h"
#include "e2e/layout_check.h"
#include "tools/nandprog/dump.h"

namespace {

std::vector<nandprog::Param> Params() {
  // Partition 0: blocks 0-5 in groups of three; partition 1: 90 blocks of data skipped over
  // 6-115; the tables in the top four blocks.
  return {{"ALG_MBBS: Partition 0 Start", 0, ""},
          {"ALG_MBBS: Partition 0 Length", 6, ""},
          {"ALG_MBBS: Partition 0 Size", 6, ""},
          {"ALG_MBBS: Partition 1 Start", 6, ""},
          {"ALG_MBBS: Partition 1 Length", 90, ""},
          {"ALG_MBBS: Partition 1 Size", 110, ""},
          {"bad block detection", 2, ""}};
}

void ExpectTables(nandprog::Job& job, const std::map<u32, std::set<u32>>& bad, u8 version) {
  // Primary and mirror on the two highest good blocks of 127-124.
  const std::map<u32, std::pair<u32, u32>> tables = {
      {1, {127, 126}}, {2, {127, 126}}, {3, {126, 125}}, {4, {125, 124}}};
  for (const auto& [s, at] : tables) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    const std::vector<u32> list(bad.at(s).begin(), bad.at(s).end());
    EXPECT_EQ(dev.page(at.first, 0), mbbs_bch4_cases::TablePage(list, 0, version));
    EXPECT_EQ(dev.page(at.second, 0), mbbs_bch4_cases::TablePage(list, 1, version));
  }
}

TEST(MbbsBch4Job, TablesOfEverySocketReadBackByTheNextJob) {
  const nandprog::Geometry g = e2e::LargePageDevice(128);
  // Host socket 1: none; 2: a group block and a data block; 3: the top block; 4: the two top
  // blocks and a data block.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {1, 40}}, {3, {4, 127}}, {4, {60, 126, 127}}};
  e2e::TempDir dir("nandprog_mbbs_bch4");
  const nandprog::JobConfig first_cfg = e2e::SchemeJob(249, g, 128, bad, Params());
  {
    nandprog::Job first(first_cfg);
    const nandprog::JobResult r = first.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    ExpectTables(first, bad, 0xFF);  // new tables
    ASSERT_EQ(nandprog::WriteDumps(first, dir.path), "");
  }
  e2e::ExpectJobLayout(first_cfg);

  e2e::ClearFactoryMarks(dir.path, g, bad);
  nandprog::JobConfig cfg = e2e::SchemeJob(249, g, 128, {}, Params());
  cfg.load_dir = dir.path;
  nandprog::Job second(cfg);
  const nandprog::JobResult r = second.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  for (u32 s = 1; s <= 4; ++s) EXPECT_FALSE(r.sockets[s - 1].failed) << s;
  EXPECT_TRUE(e2e::AnyLineContains(r.log, "Skt4 bad blocks= < 3> 60, 126, 127,"));
  ExpectTables(second, bad, 0x00);  // found tables, their version raised by one
}

}  // namespace
