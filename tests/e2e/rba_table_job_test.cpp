// Whole jobs through the reserved-block-area table schemes, four sockets with factory bad blocks
// in the user area, the table window and the reserve: every device holds what the scheme harness
// says, and for "RBALGE25" the replacements, the table pages with their BCH codes and the blank
// pages are checked against the format written out here.
#include <gtest/gtest.h>

#include "bbm/schemes/rba_cases.h"
#include "e2e/layout_check.h"

namespace {

using rbacases::Bytes;
using rbacases::Rows;

std::filesystem::path DeviceFile(const std::string& name) {
  return std::filesystem::path(nandprog::DefaultParamsFile()).parent_path() / "devices" /
         (name + ".device");
}

nandprog::Geometry Device(const std::string& name, u32 blocks, u32 maxBad) {
  nandprog::Geometry g = nandprog::ReadDeviceFile(DeviceFile(name));
  g.blocks = g.image_blocks = blocks;
  g.pages_per_block = 2;
  g.max_bad = maxBad;
  return g;
}

Bytes ImagePage(const nandprog::JobConfig& cfg, u32 block, u32 page) {
  const nandprog::Geometry& g = cfg.geometry;
  Bytes p(g.page_bytes(), 0xFF);
  const u64 at = (u64{block} * g.pages_per_block + page) * g.page_bytes();
  for (u64 i = 0; i < p.size() && at + i < cfg.image.size(); ++i) p[i] = cfg.image[at + i];
  return p;
}

struct Socket {
  std::set<u32> bad;
  u32 first, dup;  // the table copies
  u32 count, next;
  Rows rows;  // (bad block, replacement), then zero rows up to one per bad block
};

TEST(RbaTableJob, Lge25TablesReplacementsAndBlankPages) {
  const nandprog::Geometry g = Device("lp2048x8", 2048, 20);
  const std::map<u32, Socket> sockets = {
      {1, {{}, 1976, 1983, 0, 2047, {}}},
      // A bad reserved block passed over; a bad first table block replaced, not counted.
      {2, {{5, 1976, 2047}, 1977, 1983, 2, 2044, {{5, 2046}, {1976, 2045}}}},
      // A bad last window block: the duplicate moves down; bad reserved blocks below the walk.
      {3, {{700, 1983, 2040, 2046}, 1976, 1982, 2, 2044, {{700, 2047}, {1983, 2045}}}},
      {4, {{1, 1977, 1980, 2000}, 1976, 1983, 1, 2044, {{1, 2047}, {1977, 2046}, {1980, 2045}}}},
  };
  std::map<u32, std::set<u32>> bad;
  for (const auto& [s, x] : sockets) bad[s] = x.bad;
  const nandprog::JobConfig cfg = e2e::SchemeJob(275, g, 1978, bad);
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  std::array<std::set<u32>, 4> factory;
  for (u32 s = 1; s <= 4; ++s) factory[s - 1] = job.factory_bad(s);
  const auto h = e2e::HarnessFor(cfg, factory);
  const bbmtest::Devices written = h->Program();

  const u32 main = g.main_bytes(), spare = g.page_bytes() - main;
  const Bytes blank = rbacases::TablePage({}, main, spare, false);
  for (const auto& [s, x] : sockets) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    EXPECT_EQ(e2e::DeviceMismatch(g, x.bad, {}, written[nandprog::Dut(s)], e2e::DevicePages(dev)),
              "");
    EXPECT_FALSE(r.sockets[s - 1].failed);
    const Bytes table = rbacases::TablePage(
        rbacases::Table(0x8192A5A7, x.count, x.next, x.rows, static_cast<u32>(x.bad.size()), true),
        main, spare, false);
    for (u32 blk : {x.first, x.dup}) {
      EXPECT_EQ(dev.page(blk, 0), table);
      EXPECT_EQ(dev.page(blk, 1), blank);
    }
    // A bad user block's image data lies in its replacement.
    for (auto [b, repl] : x.rows) {
      if (b >= 1976) continue;
      for (u32 p = 0; p < 2; ++p) EXPECT_EQ(dev.page(repl, p), ImagePage(cfg, b, p));
    }
  }
}

TEST(RbaTableJob, Lge22Lge14AndBcmLayouts) {
  struct Run {
    u32 id;
    nandprog::Geometry g;
    u32 imageBlocks;
    std::map<u32, std::set<u32>> bad;
  };
  // RBALGE14's pages are 528-byte sectors: spare byte 0 lies in a sector's data, so these
  // devices carry their factory mark in the last sector's first spare byte.
  nandprog::Geometry sectors = Device("lp2048x8", 1024, 20);
  sectors.mark_offset = 48;
  const Run runs[] = {
      {280,
       Device("sp512x8", 4096, 16),
       3954,
       {{1, {}}, {2, {100, 3952}}, {3, {3967, 4095}}, {4, {7, 3990, 4000}}}},
      {277, sectors, 960, {{1, {}}, {2, {5}}, {3, {2, 970, 1023}}, {4, {959, 1000}}}},
      // Socket 4: a bad block above the first table block is left unprogrammed. Image blocks
      // 1953 and 1982 are blank (below), so the table copies that move there on sockets 3 and 4
      // lose nothing; a copy moved onto image data would fail its socket.
      {193,
       Device("lp2048x8", 2048, 20),
       1984,
       {{1, {}}, {2, {5, 2047}}, {3, {300, 1952}}, {4, {1960, 1983}}}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.id);
    nandprog::JobConfig cfg = e2e::SchemeJob(run.id, run.g, run.imageBlocks, run.bad);
    if (run.id == 193)
      for (u64 b : {1953u, 1982u})
        std::fill_n(cfg.image.begin() + static_cast<std::ptrdiff_t>(b * run.g.block_bytes()),
                    run.g.block_bytes(), u8{0xFF});
    const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
    for (u32 s = 0; s < 4; ++s) EXPECT_FALSE(r.sockets[s].failed);
  }
}

TEST(RbaTableJob, AnImageAreaBelowTheLayoutStopsTheJobBeforeItProgramsAnything) {
  // One block below what each layout programs from the image: the job would program only the
  // area and pass, leaving the table blocks (or logical 959 of RBALGE14) unwritten.
  nandprog::Geometry sectors = Device("lp2048x8", 1024, 20);
  sectors.mark_offset = 48;
  const struct {
    u32 id;
    nandprog::Geometry g;
    u32 needed;
  } runs[] = {{275, Device("lp2048x8", 2048, 20), 1978},
              {277, sectors, 960},
              {280, Device("sp512x8", 4096, 16), 3954},
              {193, Device("lp2048x8", 2048, 20), 1984}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.id);
    nandprog::Geometry g = run.g;
    g.image_blocks = run.needed - 1;
    nandprog::Job job(e2e::SchemeJob(run.id, g, run.needed - 1, {{1, {}}, {2, {5}}}));
    const nandprog::JobResult r = job.Run();
    EXPECT_EQ(r.exit_status(), 2);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->number, 553u);
    EXPECT_NE(r.stop_reason.find("the image area needs " + std::to_string(run.needed) + " blocks"),
              std::string::npos)
        << r.stop_reason;
    // Nothing programmed: socket 1 holds no page, socket 2 only its factory bad block's marks.
    EXPECT_EQ(job.board().dut(nandprog::Dut(1)).stored_bytes(), 0u);
    EXPECT_EQ(job.board().dut(nandprog::Dut(2)).stored_bytes(),
              u64{g.pages_per_block} * g.page_bytes());
  }
}

}  // namespace
