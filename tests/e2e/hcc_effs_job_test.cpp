// A whole job through "Skip HCC EFFS": four sockets with different factory bad blocks; every
// device holds the skip layout of the image and, in the last page of block 0, a table page of
// its own bad blocks whose checksum and position code the test computes from the format.
#include <gtest/gtest.h>

#include "bbm/schemes/hcc_effs_page.h"
#include "e2e/layout_check.h"

namespace {

TEST(HccEffsJob, EachSocketGetsItsOwnTablePage) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  std::set<u32> most;
  for (u32 i = 0; i < 16; ++i) most.insert(3 + 5 * i);
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {1, 2, 17}}, {3, {5, 40, 41, 42, 95}}, {4, most}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(166, g, 40, bad);
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_FALSE(r.sockets[s - 1].failed);
    EXPECT_EQ(r.sockets[s - 1].pages_programmed, u64{e2e::SkipBlocks(g)} * g.pages_per_block);
  }
  // The table pages as the devices hold them after a job of their own.
  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const std::vector<u32> list(bad.at(s).begin(), bad.at(s).end());
    EXPECT_EQ(job.board().dut(nandprog::Dut(s)).page(0, g.pages_per_block - 1),
              hcceffs::ExpectedTablePage(list, g.page_bytes()));
  }
}

}  // namespace
