// A whole job through "ST Skip Bad Blocks": four sockets with different bad blocks, the bitmap
// and signature pages of both tables of every device byte for byte, every page as the scheme
// lays it; then a re-programming job on the same devices with their factory marks gone, whose
// bad blocks come from the main tables alone.
#include <gtest/gtest.h>

#include <string>

#include "e2e/layout_check.h"
#include "e2e/lp2048_device.h"
#include "e2e/st_skip_bbt_tables.h"
#include "tools/nandprog/dump.h"

namespace {

constexpr u32 kD = 128;

TEST(StSkipBbtJob, TablesOfEverySocketAndTheirReadBack) {
  const nandprog::Geometry g = e2e::Lp2048Device(kD);
  // Host socket 1: none; 2: data blocks; 3: the top block; 4: a data block and D - 3.
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {5, 40}}, {3, {127}}, {4, {3, 125}}};
  const std::map<u32, std::pair<u32, u32>> tables = {
      {1, {127, 126}}, {2, {127, 126}}, {3, {126, 125}}, {4, {127, 126}}};
  const auto params = [](u32 detection) {
    return std::vector<nandprog::Param>{{"bad block detection", detection, ""},
                                        {"Check BB Marker In DataFile", 0, ""}};
  };
  e2e::TempDir dir("nandprog_st_skip_bbt");
  const nandprog::JobConfig first_cfg = e2e::SchemeJob(285, g, kD - 14, bad, params(2));
  {
    nandprog::Job first(first_cfg);
    const nandprog::JobResult r = first.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    e2e::ExpectStSkipBbtTables(first, tables, bad);
    ASSERT_EQ(nandprog::WriteDumps(first, dir.path), "");
  }
  e2e::ExpectJobLayout(first_cfg);

  e2e::ClearFactoryMarks(dir.path, g, bad);
  nandprog::JobConfig cfg = e2e::SchemeJob(285, g, kD - 14, {}, params(1));
  cfg.load_dir = dir.path;
  e2e::ExpectVerifyFromTables(cfg, bad);
}

}  // namespace
