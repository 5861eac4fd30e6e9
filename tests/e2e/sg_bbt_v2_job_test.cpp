// A whole job through "Skip SG BBT MPF V2" over two partitions: four sockets with different bad
// blocks, the four coded table pages of both copies of every device byte for byte (parity by
// long division from the generator), every page as the scheme lays it; then a re-programming
// job on the same devices with their factory marks gone and one socket's BBT0 header damaged,
// whose bad blocks come from the tables alone (BBT1 for that socket).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "bbm/schemes/sg_bbt_v2_cases.h"
#include "e2e/layout_check.h"
#include "e2e/lp2048_device.h"
#include "tools/nandprog/dump.h"

namespace {

constexpr u32 kD = 128;

std::vector<nandprog::Param> Params(u32 detection) {
  const sgv2cases::Part parts[2] = {{0, 59, 50}, {60, kD - 1, 60}};
  std::vector<nandprog::Param> p = {{"bad block detection", detection, ""},
                                    {"Check BB Marker In DataFile", 0, ""}};
  for (u32 i = 0; i < 16; ++i) {
    const sgv2cases::Part w = i < 2 ? parts[i] : sgv2cases::Part{sgv2cases::kNone, 0, 0};
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", w.start, ""});
    p.push_back({n + "End", w.end, ""});
    p.push_back({n + "Length", w.length, ""});
    p.push_back({n + "Attribute", i, ""});
  }
  return p;
}

// Pages 0-3 of both table blocks (D - 1: BBT0, D - 2: BBT1), each copy twice.
void ExpectTables(const sim::NandDevice& dev, const std::set<u32>& bad) {
  const std::vector<u32> list(bad.begin(), bad.end());
  const u32 n = static_cast<u32>(list.size());
  for (u32 copy = 0; copy < 2; ++copy)
    for (u32 p = 0; p < 4; ++p) {
      SCOPED_TRACE("copy " + std::to_string(copy) + " page " + std::to_string(p));
      EXPECT_EQ(dev.page(kD - 1 - copy, p),
                sgv2cases::Coded(p % 2 ? sgv2cases::Bitmap(list) : sgv2cases::Header(copy, kD, n)));
    }
}

nandprog::Geometry Device() {
  nandprog::Geometry g = e2e::Lp2048Device(kD);
  g.mark_offset = 48;  // where the scheme's scan looks for factory marks
  return g;
}

TEST(SgBbtV2Job, TablesOfEverySocketAndTheirReadBackOnReprogramming) {
  const nandprog::Geometry g = Device();
  // Host socket 1: none; 2: a block in each partition; 3: one in the second; 4: two in the
  // first and one in the gap between the partitions.
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {5, 70}}, {3, {100}}, {4, {3, 4, 55}}};
  e2e::TempDir dir("nandprog_sg_bbt_v2");
  const nandprog::JobConfig first_cfg = e2e::SchemeJob(272, g, kD, bad, Params(2));
  {
    nandprog::Job first(first_cfg);
    const nandprog::JobResult r = first.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    for (u32 s = 1; s <= 4; ++s) {
      SCOPED_TRACE("socket " + std::to_string(s));
      ExpectTables(first.board().dut(nandprog::Dut(s)), bad.at(s));
    }
    ASSERT_EQ(nandprog::WriteDumps(first, dir.path), "");
  }
  e2e::ExpectJobLayout(first_cfg);

  // Factory marks gone; socket 3's BBT0 header no longer carries its signature.
  e2e::ClearFactoryMarks(dir.path, g, bad);
  {
    std::fstream f(nandprog::DumpFile(dir.path, 3),
                   std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(u64{kD - 1} * g.pages_per_block * g.page_bytes()));
    f.put(0x00);
  }
  nandprog::JobConfig cfg = e2e::SchemeJob(272, g, kD, {}, Params(1));
  cfg.load_dir = dir.path;
  nandprog::Job again(cfg);
  const nandprog::JobResult r = again.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  EXPECT_TRUE(e2e::AnyLineContains(r.console, "BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE"));
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_TRUE(again.factory_bad(s).empty());
    EXPECT_FALSE(r.sockets[s - 1].failed);
    const std::set<u32>& blocks = bad.at(s);
    char count[16];
    std::snprintf(count, sizeof count, "%2u", static_cast<unsigned>(blocks.size()));
    std::string line = "Skt" + std::to_string(s) + " bad blocks= <" + count + ">";
    for (u32 b : blocks) line += " " + std::to_string(b) + ",";
    EXPECT_TRUE(e2e::AnyLineContains(r.log, line)) << line;
    // The tables written again from what was read back, socket 3's header mended.
    ExpectTables(again.board().dut(nandprog::Dut(s)), blocks);
  }
}

// The two-page form and the form that writes no table, each through a whole job: every page of
// every device as the scheme lays it (the two-page form's copies once per block, the other's top
// blocks left alone outside the partitions' data).
TEST(SgBbtV2Job, TwoPageAndUnwrittenTableForms) {
  const std::map<u32, std::set<u32>> bad = {{1, {7}}, {2, {}}, {3, {61, 127}}, {4, {3, 126}}};
  for (u32 id : {303u, 309u}) {
    SCOPED_TRACE(id);
    const nandprog::JobConfig cfg = e2e::SchemeJob(id, Device(), kD, bad, Params(2));
    e2e::ExpectJobLayout(cfg);
  }
}

}  // namespace
