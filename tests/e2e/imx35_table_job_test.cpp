// A whole job through "Generic MPF NFC BBT ECC" with "BBT Enabled" 0: four sockets with
// different bad blocks, each device's main and mirror table pages checked byte for byte against
// the format (codes by syndromes), then a second job that powers the same devices up with their
// factory marks gone, reads the tables back and verifies with the bad blocks they give.
#include <gtest/gtest.h>

#include <string>

#include "bbm/schemes/imx_table_cases.h"
#include "e2e/layout_check.h"
#include "tools/nandprog/dump.h"

namespace {

using nandprog::Op;

std::vector<nandprog::Param> Params() {
  // Data partitions 0-99 (90 blocks) and 100-123 (20), the table partition 124-127.
  std::vector<nandprog::Param> p = {{"BBT Enabled", 0, ""}, {"bad block detection", 2, ""}};
  for (const auto& q : e2e::QmpPartitionParams({{0, 99, 90}, {100, 123, 20}, {124, 127, 2}}))
    p.push_back(q);
  return p;
}

TEST(Imx35TableJob, TablePagesOfEverySocketAndTheirReadBack) {
  const nandprog::Geometry g = e2e::LargePageDevice(128);
  // Host socket 1: none; 2: data blocks; 3: a data block and the top block; 4: the two top
  // blocks, so both tables move down.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5, 40}}, {3, {101, 127}}, {4, {126, 127}}};
  e2e::TempDir dir("nandprog_imx35");
  const nandprog::JobConfig first_cfg = e2e::SchemeJob(220, g, 128, bad, Params());
  {
    nandprog::Job first(first_cfg);
    const nandprog::JobResult r = first.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    // Main and mirror tables where the case table puts them.
    const std::map<u32, std::pair<u32, u32>> tables = {
        {1, {127, 126}}, {2, {127, 126}}, {3, {126, 125}}, {4, {125, 124}}};
    for (const auto& [s, at] : tables) {
      SCOPED_TRACE("socket " + std::to_string(s));
      const sim::NandDevice& dev = first.board().dut(nandprog::Dut(s));
      const std::vector<u32> list(bad.at(s).begin(), bad.at(s).end());
      imxcases::ExpectTablePage(dev.page(at.first, 0), false, list);
      imxcases::ExpectTablePage(dev.page(at.second, 0), true, list);
    }
    ASSERT_EQ(nandprog::WriteDumps(first, dir.path), "");
  }
  // Every page of every device is what the scheme writes, and nothing else.
  e2e::ExpectJobLayout(first_cfg);

  // The factory marks are taken out of the dumps: the second job knows the bad blocks only from
  // the tables.
  e2e::ClearFactoryMarks(dir.path, g, bad);
  nandprog::JobConfig cfg = e2e::SchemeJob(220, g, 128, {}, Params());
  cfg.load_dir = dir.path;
  cfg.ops = {Op::Verify};
  // The table's bad blocks are the first scan's.
  e2e::ExpectVerifyFromTables(cfg, bad);
}

}  // namespace
