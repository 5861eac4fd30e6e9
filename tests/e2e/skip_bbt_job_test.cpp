// A whole job through "Skip BBT": four sockets with different factory bad blocks; every device
// holds the skip layout of the image and, in block 0, the translation table of its own bad
// blocks, each entry counted here from the bad blocks one good block at a time.
#include <gtest/gtest.h>

#include "e2e/layout_check.h"

namespace {

TEST(SkipBbtJob, EachSocketGetsItsOwnTranslationTable) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  std::set<u32> most;
  for (u32 i = 0; i < 16; ++i) most.insert(2 + 5 * i);
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {1, 2, 3, 17}}, {3, {40, 79, 80, 95}}, {4, most}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(247, g, 40, bad);
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
  const u32 mapped = g.blocks - g.max_bad;
  for (u32 s = 1; s <= 4; ++s) {
    EXPECT_FALSE(r.sockets[s - 1].failed) << s;
    EXPECT_EQ(r.sockets[s - 1].pages_programmed, u64{mapped} * g.pages_per_block) << s;
  }

  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    std::vector<u8> want(g.page_bytes(), 0xFF);
    u32 block = 0;
    for (u32 n = 0; n < mapped; ++n, ++block) {
      while (bad.at(s).count(block)) ++block;
      want[2 * n] = static_cast<u8>(block >> 8);
      want[2 * n + 1] = static_cast<u8>(block);
    }
    EXPECT_EQ(dev.page(0, 0), want);
    for (u32 p = 1; p < g.pages_per_block; ++p)
      EXPECT_EQ(dev.page(0, p), std::vector<u8>(g.page_bytes(), 0xFF)) << p;
  }
}

}  // namespace
