// Whole jobs through the schemes of the two-block "Bbt0"/"1tbB" table and their partition
// reference: four sockets with different factory bad blocks; every device holds what the
// scheme harness says; the table blocks byte for byte (BCH-18 parity by an independent long
// division); then a re-programming job on the same devices with their factory marks gone, which
// knows the bad blocks only from the tables, agrees with the first scan and leaves the same
// layout.
#include <gtest/gtest.h>

#include <string>

#include "bbm/schemes/bbt_two_block_cases.h"
#include "e2e/layout_check.h"
#include "tools/nandprog/dump.h"

namespace {

using bbtcases::Bytes;
using BadMap = std::map<u32, std::set<u32>>;

std::vector<nandprog::Param> Params(const std::vector<bbtcases::Part>& parts, u32 count = 16) {
  std::vector<nandprog::Param> p = {{"bad block detection", 2, ""}};
  for (u32 i = 0; i < count; ++i) {
    const bbtcases::Part w =
        i < parts.size() ? parts[i] : bbtcases::Part{bbtcases::kNone, bbtcases::kNone, 0};
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", w.start, ""});
    p.push_back({n + "End", w.end, ""});
    p.push_back({n + "Length", w.length, ""});
    p.push_back({n + "Attribute", 0, ""});
  }
  return p;
}

std::vector<u32> List(const std::set<u32>& s) { return {s.begin(), s.end()}; }

// The first job, checked page by page against the harness, then `tables(job)`; then a second
// job from its dumps without factory marks: the tables give every socket its bad blocks, and
// the devices end as the first job left them (without the marks).
void ProgramThenReprogram(const nandprog::JobConfig& cfg, const BadMap& bad,
                          const std::function<void(nandprog::Job&)>& tables) {
  e2e::TempDir dir("nandprog_bbt_two_block");
  {
    nandprog::Job first(cfg);
    const nandprog::JobResult r = first.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    tables(first);
    ASSERT_EQ(nandprog::WriteDumps(first, dir.path), "");
  }
  e2e::ExpectJobLayout(cfg);

  e2e::ClearFactoryMarks(dir.path, cfg.geometry, bad);
  nandprog::JobConfig again = cfg;
  again.bad_blocks.clear();
  again.load_dir = dir.path;
  nandprog::Job second(again);
  const nandprog::JobResult r = second.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  EXPECT_TRUE(e2e::AnyLineContains(r.console, "BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE"));
  std::array<std::set<u32>, 4> lists;
  for (const auto& [s, b] : bad) lists[s - 1] = b;
  const auto h = e2e::HarnessFor(cfg, lists);
  const bbmtest::Devices written = h->Program();
  for (u32 s : cfg.sockets) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_FALSE(r.sockets[s - 1].failed);
    EXPECT_TRUE(second.factory_bad(s).empty());
    const int dut = nandprog::Dut(s);
    EXPECT_EQ(e2e::DeviceMismatch(cfg.geometry, {}, {}, written[dut],
                                  e2e::DevicePages(second.board().dut(dut))),
              "");
  }
}

TEST(BbtTwoBlockJobs, Bch18StmTablesAndTheirReadBack) {
  const nandprog::Geometry g = e2e::ShrinkDevice(96, 8, 16);
  // Host socket 3 with two bad blocks among the last four: both tables move down.
  const BadMap bad = {{1, {}}, {2, {5, 40}}, {3, {94, 95}}, {4, {3, 10, 17, 30, 93}}};
  const std::vector<bbtcases::Part> parts = {{0, 19, 12}, {20, 95, 50}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(0x13f, g, 96, bad, Params(parts));
  const u32 pb = g.page_bytes();
  ProgramThenReprogram(cfg, bad, [&](nandprog::Job& job) {
    for (const auto& [s, b] : bad) {
      SCOPED_TRACE("socket " + std::to_string(s));
      const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
      Bytes bitmap(pb, 0xFF);
      const Bytes m = bbtcases::Bitmap(96 / 4, List(b));
      std::copy(m.begin(), m.end(), bitmap.begin());
      for (u32 copy = 0; copy < 2; ++copy) {
        const u32 blk = bbtcases::TopGood(List(b), 95, copy);
        EXPECT_TRUE(dev.page(blk, 0) == bbtcases::TwoSector(bitmap)) << blk;
        EXPECT_TRUE(dev.page(blk, 7) == bbtcases::TwoSector(bbtcases::StmHeader(
                                            copy ? "1tbB" : "Bbt0", "STM NAND Tools (0.6.0)", pb)))
            << blk;
        for (u32 p = 1; p < 7; ++p) EXPECT_TRUE(dev.page(blk, p) == Bytes(pb, 0xFF)) << p;
      }
    }
  });
}

TEST(BbtTwoBlockJobs, HccCleanMarkersOnEveryBlockAndTheTablesReadBack) {
  const nandprog::Geometry g = e2e::ShrinkDevice(96, 8, 16);
  const BadMap bad = {{1, {}}, {2, {5, 70}}, {3, {85, 95}}, {4, {1, 2, 61, 62, 63, 94}}};
  std::vector<nandprog::Param> params = Params({{0, 79, 60}});
  params.push_back({"Spare area size in data file", 12, ""});
  const nandprog::JobConfig cfg = e2e::SchemeJob(0x143, g, 96, bad, params);
  const u32 pb = g.page_bytes();
  const Bytes marker = {0x85, 0x19, 0x03, 0x20, 0x08, 0x00, 0x00, 0x00};
  ProgramThenReprogram(cfg, bad, [&](nandprog::Job& job) {
    for (const auto& [s, b] : bad) {
      SCOPED_TRACE("socket " + std::to_string(s));
      const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
      const u32 primary = bbtcases::TopGood(List(b), 95, 0);
      const u32 mirror = bbtcases::TopGood(List(b), 95, 1);
      // Data blocks: the first 60 good blocks. Every other good block below the tables holds a
      // marker page and nothing else.
      u32 data = 0;
      for (u32 blk = 0; blk < 96; ++blk) {
        if (b.count(blk)) continue;
        const Bytes page0 = dev.page(blk, 0);
        if (blk == primary || blk == mirror) {
          EXPECT_TRUE(std::equal(page0.begin() + 2048 + 12, page0.begin() + 2048 + 16,
                                 blk == primary ? "Bbt0" : "1tbB"))
              << blk;
          continue;
        }
        EXPECT_TRUE(std::equal(marker.begin(), marker.end(), page0.begin() + 2048 + 12)) << blk;
        if (data++ < 60) continue;
        EXPECT_TRUE(std::all_of(page0.begin(), page0.begin() + 2048, [](u8 v) {
          return v == 0xFF;
        })) << blk;
        for (u32 p = 1; p < 8; ++p) EXPECT_TRUE(dev.page(blk, p) == Bytes(pb, 0xFF)) << blk;
      }
    }
  });
}

TEST(BbtTwoBlockJobs, Mpf256Bch18TablesAndTheirReadBack) {
  // 64 pages per block: the header lies in page 63.
  nandprog::Geometry g = e2e::ShrinkDevice(48, 64, 8);
  g.mark_offset = 48;  // the scheme reads the factory marks at spare byte 48
  const BadMap bad = {{1, {}}, {2, {5, 20}}, {3, {46}}, {4, {2, 44, 45}}};
  // The second sector's parity of a table block's page 0 lies on the mark byte, so the image
  // mark check is off.
  std::vector<nandprog::Param> params = Params({{0, 15, 10}, {16, 47, 20}}, 256);
  params.push_back({"Check BB Marker In DataFile", 0, ""});
  const nandprog::JobConfig cfg = e2e::SchemeJob(0x14f, g, 48, bad, params);
  ProgramThenReprogram(cfg, bad, [&](nandprog::Job& job) {
    const u32 pb = g.page_bytes();
    for (const auto& [s, b] : bad) {
      const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
      const u32 primary = bbtcases::TopGood(List(b), 47, 0);
      EXPECT_TRUE(dev.page(primary, 63) ==
                  bbtcases::TwoSector(bbtcases::StmHeader("Bbt0", "STM NAND Tools (0.6.2)", pb)))
          << s;
    }
  });
}

TEST(BbtTwoBlockJobs, PartitionReferenceLayout) {
  const nandprog::Geometry g = e2e::ShrinkDevice(96, 8, 16);
  const BadMap bad = {{1, {}}, {2, {5, 40}}, {3, {94, 95}}, {4, {3, 10, 17, 30, 93}}};
  e2e::ExpectJobLayout(
      e2e::SchemeJob(0x13a, g, 96, bad, Params({{0, 19, 12}, {20, 59, 30}, {60, 95, 20}})));
}

}  // namespace
