// A whole job through "MPF MECC" with "BBT Enabled" 0: four sockets with different bad blocks,
// every device as the harness lays it, each device's table and mirror pages against the format
// (the two sectors' codes by syndromes); then a second job that powers the same devices up with
// their factory marks gone, reads the tables back and verifies with the bad blocks they give.
#include <gtest/gtest.h>

#include <string>

#include "bbm/schemes/imx_table_cases.h"
#include "e2e/layout_check.h"
#include "tools/nandprog/dump.h"

namespace {

using nandprog::Op;

std::vector<nandprog::Param> Params() {
  // Data partitions 0-79 (70 blocks) and 80-119 (30), the table partition 120-127 with the
  // table and its mirror.
  std::vector<nandprog::Param> p = {{"BBT Enabled", 0, ""}, {"bad block detection", 2, ""}};
  for (const auto& q : e2e::QmpPartitionParams({{0, 79, 70}, {80, 119, 30}, {120, 127, 2}}))
    p.push_back(q);
  return p;
}

TEST(MpfMeccJob, TablePagesOfEverySocketAndTheirReadBack) {
  const nandprog::Geometry g = e2e::LargePageDevice(128);
  // Host socket 1: none; 2: data blocks; 3: a data block and the top block; 4: the two top
  // blocks.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5, 40}}, {3, {101, 127}}, {4, {126, 127}}};
  e2e::TempDir dir("nandprog_mpf_mecc");
  const nandprog::JobConfig first_cfg = e2e::SchemeJob(234, g, 128, bad, Params());
  {
    nandprog::Job first(first_cfg);
    const nandprog::JobResult r = first.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    // The table on the partition's highest good block, the mirror on the next one.
    const std::map<u32, std::pair<u32, u32>> tables = {
        {1, {127, 126}}, {2, {127, 126}}, {3, {126, 125}}, {4, {125, 124}}};
    for (const auto& [s, at] : tables) {
      SCOPED_TRACE("socket " + std::to_string(s));
      const sim::NandDevice& dev = first.board().dut(nandprog::Dut(s));
      const std::vector<u32> list(bad.at(s).begin(), bad.at(s).end());
      imxcases::ExpectTablePage(dev.page(at.first, 0), false, list, 2);
      imxcases::ExpectTablePage(dev.page(at.second, 0), true, list, 2);
    }
    ASSERT_EQ(nandprog::WriteDumps(first, dir.path), "");
  }
  e2e::ExpectJobLayout(first_cfg);

  e2e::ClearFactoryMarks(dir.path, g, bad);
  nandprog::JobConfig cfg = e2e::SchemeJob(234, g, 128, {}, Params());
  cfg.load_dir = dir.path;
  cfg.ops = {Op::Verify};
  e2e::ExpectVerifyFromTables(cfg, bad);
}

}  // namespace
