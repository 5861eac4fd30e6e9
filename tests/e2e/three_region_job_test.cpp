// Whole jobs through "Three Region With BBT and ECC" on four sockets with different bad blocks
// in the boot, program, table and reserve regions: the replacement blocks carry their image
// blocks, bad boot blocks stay unwritten, and the table pages hold the info record and its
// BCH-16 parity as the independent reference computes them from the bad blocks alone; every
// page of every device as the harness says. A socket with eight bad boot blocks in a row fails
// alone.
#include <gtest/gtest.h>

#include "bbm/ecc/bch16_info_reference.h"
#include "e2e/layout_check.h"

namespace {

using Bytes = std::vector<u8>;

constexpr u32 kId = 0x150;

nandprog::Geometry Device() {
  nandprog::Geometry g = e2e::ShrinkDevice(1024, 2, 20);
  g.spare_words = 128;
  return g;
}

Bytes ImagePage(const nandprog::JobConfig& cfg, const nandprog::Geometry& g, u32 blk, u32 page) {
  const u64 at = (u64{blk} * g.pages_per_block + page) * g.page_bytes();
  return Bytes(cfg.image.begin() + at, cfg.image.begin() + at + g.page_bytes());
}

// The chains from the top of the device (reserve blocks 1004..1023) for the bad blocks of the
// program region 32..974, computed from the list alone.
info_ref::Links Chains(const std::set<u32>& bad) {
  info_ref::Links links;
  u32 next = 1023;
  for (u32 j = 32; j < 975; ++j) {
    if (!bad.count(j)) continue;
    u32 from = j;
    for (;;) {
      links.push_back({from, next});
      const bool again = bad.count(next) != 0;
      from = next--;
      if (!again) break;
    }
  }
  return links;
}

TEST(ThreeRegionJob, RegionsAndTablePagesOnFourSockets) {
  const nandprog::Geometry g = Device();
  // Host socket 1: none; 2: the stated example with a bad replacement (40 -> 1023 -> 1022);
  // 3: boot 0 and 31, program 32 and 500, the first table block, a gap block; 4: seven boot
  // blocks in a row, program 33, bad reserve blocks the pool does not reach.
  const std::map<u32, std::set<u32>> bad = {{1, {}},
                                            {2, {3, 40, 1023}},
                                            {3, {0, 31, 32, 500, 990, 1002}},
                                            {4, {8, 9, 10, 11, 12, 13, 14, 33, 1004, 1005}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(kId, g, 520, bad);
  e2e::ExpectJobLayout(cfg);
  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  for (const auto& [s, blocks] : bad) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    const info_ref::Links links = Chains(blocks);
    std::vector<u32> boot;
    for (u32 b : blocks)
      if (b < 32) boot.push_back(b);
    const Bytes table = info_ref::RawPage(info_ref::Record(links, boot), g.page_bytes());
    const u32 first = blocks.count(1002) ? 1003 : 1002;
    for (u32 t : {first, first + 1})
      for (u32 p = 0; p < 2; ++p) EXPECT_EQ(dev.page(t, p), table) << t << "/" << p;
    // Each chain's last block carries the image block of its first link.
    for (std::size_t k = 0; k < links.size(); ++k) {
      if (k + 1 < links.size() && links[k + 1].first == links[k].second) continue;
      std::size_t start = k;
      while (start > 0 && links[start - 1].second == links[start].first) --start;
      EXPECT_EQ(dev.page(links[k].second, 1), ImagePage(cfg, g, links[start].first, 1));
    }
    // Good boot blocks in place, the blocks behind the program region erased.
    EXPECT_EQ(dev.page(30, 0), ImagePage(cfg, g, 30, 0));
    EXPECT_EQ(dev.page(980, 0), Bytes(g.page_bytes(), 0xFF));
  }
  EXPECT_EQ(Chains({3, 40, 1023}), (info_ref::Links{{40, 1023}, {1023, 1022}}));
}

TEST(ThreeRegionJob, EightBadBootBlocksFailOneSocket) {
  const nandprog::Geometry g = Device();
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {4, 5, 6, 7, 8, 9, 10, 11}}, {3, {40}}, {4, {}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(kId, g, 60, bad);
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  EXPECT_EQ(r.exit_status(), 1) << r.stop_reason;
  for (u32 s = 1; s <= 4; ++s) EXPECT_EQ(r.sockets[s - 1].failed, s == 2) << s;
  EXPECT_EQ(job.board().dut(nandprog::Dut(3)).page(1023, 0), ImagePage(cfg, g, 40, 0));
  EXPECT_EQ(job.board().dut(nandprog::Dut(2)).page(3, 0), Bytes(g.page_bytes(), 0xFF));
}

}  // namespace
