// A whole job through "BBM ZIMG" on four sockets with different bad blocks: every device holds
// what the scheme harness says the scheme writes, both block heads and the two table pages of
// each socket are checked byte for byte (head CRC and AFM spare ECC from the tests' own
// references), then a second job powers the same devices up with their factory marks gone,
// reads the tables back and verifies with the bad blocks they give.
#include <gtest/gtest.h>

#include <string>

#include "bbm/schemes/zimg_pages.h"
#include "e2e/layout_check.h"
#include "tools/nandprog/dump.h"

namespace {

using nandprog::Op;

std::vector<nandprog::Param> Params() {
  // Partition 1 on 1-39, partition 2 (KFS0) on 40-51, partition 3 (KFS1) on 52-59.
  const std::array<std::array<u32, 3>, 3> parts = {{{1, 39, 30}, {40, 51, 10}, {52, 59, 6}}};
  // The table and head pages carry codes where the device keeps its mark.
  std::vector<nandprog::Param> p = {{"bad block detection", 2, ""},
                                    {"Check BB Marker In DataFile", 0, ""},
                                    {"ZIMG: SwVersion", 0x0102, ""},
                                    {"ZIMG: TotalBlocks", 4, ""}};
  for (u32 i = 0; i < 16; ++i) {
    const std::array<u32, 3> w = i < 3 ? parts[i] : std::array<u32, 3>{0xFFFFFFFFu, 0xFFFFFFFFu, 0};
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", w[0], ""});
    p.push_back({n + "End", w[1], ""});
    p.push_back({n + "Length", w[2], ""});
  }
  return p;
}

// Socket `bad`'s physical block of logical block l inside a window starting at `start`.
u32 Phys(const std::set<u32>& bad, u32 start, u32 l) {
  u32 p = start;
  for (u32 k = start;; ++p) {
    if (bad.count(p)) continue;
    if (k++ == l) return p;
  }
}

TEST(ZimgJob, HeadsTablesAndTheirReadBack) {
  const nandprog::Geometry g = e2e::ShrinkDevice(64, 64, 8);
  // Host socket 1: none; 2: a block behind KFS0's blocks; 3: one in each head partition's
  // blocks behind the head; 4: blocks of partition 1.
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {44}}, {3, {45, 56}}, {4, {2, 3, 30}}};
  e2e::TempDir dir("nandprog_zimg");
  const nandprog::JobConfig first_cfg = e2e::SchemeJob(75, g, 64, bad, Params());
  {
    nandprog::Job first(first_cfg);
    const nandprog::JobResult r = first.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    for (u32 s = 1; s <= 4; ++s) {
      SCOPED_TRACE("socket " + std::to_string(s));
      const sim::NandDevice& dev = first.board().dut(nandprog::Dut(s));
      const std::set<u32>& b = bad.at(s);
      const std::vector<u32> list(b.begin(), b.end());
      zimgpages::ExpectTablePage(dev.page(63, 0), false, list);
      zimgpages::ExpectTablePage(dev.page(62, 0), true, list);
      for (const u32 start : {40u, 52u}) {
        std::vector<u32> entries;
        const u32 base = Phys(b, start, start);
        for (u32 j = 0; j < 4; ++j) entries.push_back(Phys(b, start, start + 3 + j) - base);
        bbmtest::DeviceImage blocks;
        for (u32 k = 0; k < 3; ++k)
          for (u32 p = 0; p < g.pages_per_block; ++p)
            blocks[{Phys(b, start, start + k), p}] = dev.page(Phys(b, start, start + k), p);
        for (u32 k = 0; k < 3; ++k)
          zimgpages::ExpectHead(blocks, Phys(b, start, start + k), 0x0102, entries,
                                g.pages_per_block);
      }
    }
    ASSERT_EQ(nandprog::WriteDumps(first, dir.path), "");
  }
  e2e::ExpectJobLayout(first_cfg);

  e2e::ClearFactoryMarks(dir.path, g, bad);
  nandprog::JobConfig cfg = e2e::SchemeJob(75, g, 64, {}, Params());
  cfg.load_dir = dir.path;
  cfg.ops = {Op::Verify};
  e2e::ExpectVerifyFromTables(cfg, bad);
}

}  // namespace
