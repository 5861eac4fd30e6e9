// Whole jobs through "Skip Avaya" and "Skip With 3ByteSAMECC" on four sockets with different
// bad blocks: every device holds what the scheme harness says the scheme writes; for Avaya
// block 0, page 0 carries each socket's own partition header.
#include <gtest/gtest.h>

#include "e2e/layout_check.h"

namespace {

std::vector<nandprog::Param> QmpParams(const std::vector<std::array<u32, 3>>& parts, u32 total) {
  std::vector<nandprog::Param> p;
  for (u32 i = 0; i < total; ++i) {
    const std::array<u32, 3> w =
        i < parts.size() ? parts[i] : std::array<u32, 3>{0xFFFFFFFFu, 0xFFFFFFFFu, 0};
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", w[0], ""});
    p.push_back({n + "End", w[1], ""});
    p.push_back({n + "Length", w[2], ""});
  }
  return p;
}

TEST(AvayaSamEccJob, SkipAvayaHeaderPerSocket) {
  const nandprog::Geometry g = e2e::ShrinkDevice(96, 8, 16);
  // Nine contiguous partitions of 8 blocks (the last 6 long) from block 0; the rest deselected.
  std::vector<std::array<u32, 3>> parts;
  for (u32 j = 0; j < 9; ++j) parts.push_back({8 * j, 8 * j + 7, j == 8 ? 6u : 8u});
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {3}}, {3, {17, 40}}, {4, {70, 71}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(267, g, 80, bad, QmpParams(parts, 9));
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  const u32 b = 8 * 2048;
  for (u32 s = 1; s <= 4; ++s) {
    EXPECT_FALSE(r.sockets[s - 1].failed) << s;
    const std::vector<u8> p = job.board().dut(nandprog::Dut(s)).page(0, 0);
    // Entry 0's size: one block more on the socket with bad block 3 inside it.
    const u32 size0 = s == 2 ? 9 * b : 8 * b;
    EXPECT_EQ(load_le32(p.data() + 16), size0) << s;
    EXPECT_EQ(load_le32(p.data()), 0xB005F1ADu);
    EXPECT_EQ(p[2049], 0x85);
    EXPECT_EQ(p[2050], 0x19);
  }
}

TEST(AvayaSamEccJob, SkipWith3ByteSamEccPartitions) {
  const nandprog::Geometry g = e2e::ShrinkDevice(96, 8, 16);
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5, 41, 90}}, {3, {10, 11, 12, 60}}, {4, {2, 30, 93}}};
  const nandprog::JobConfig cfg =
      e2e::SchemeJob(295, g, g.blocks, bad,
                     QmpParams({{1, 40, 30}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0}, {41, 88, 36}}, 16));
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
  for (u32 s = 1; s <= 4; ++s) {
    EXPECT_FALSE(r.sockets[s - 1].failed) << s;
    EXPECT_EQ(r.sockets[s - 1].pages_programmed, u64{30 + 36} * g.pages_per_block) << s;
  }
}

}  // namespace
