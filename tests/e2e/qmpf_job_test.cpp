// A whole job with the Qualcomm multiple-partition scheme: a whole-device image in three
// partition windows, programmed and verified into four sockets whose bad blocks lie inside the
// windows and between them. Each device is checked window by window against the rule computed
// here: the data of each partition in its window's good blocks, every other good block erased,
// the bad blocks holding only their factory marks.
#include <gtest/gtest.h>

#include "e2e/window_layout.h"

namespace {

// Three windows of 27, 27 and 32 blocks with 7, 5 and 8 blocks to spare.
const std::vector<e2e::PartitionWindow> kWindows = {{4, 30, 20}, {34, 60, 22}, {64, 95, 24}};

// Per host socket: none; inside window 1, between windows 1 and 2, inside window 2; window 1 one
// short of its spare, the gap before window 3 and its Start; all of window 2's spare, the end of
// window 3 and blocks below window 1.
const std::map<u32, std::set<u32>> kBad = {
    {1, {}},
    {2, {5, 6, 31, 33, 40}},
    {3, {2, 25, 26, 27, 28, 29, 30, 61, 62, 63, 64}},
    {4, {1, 3, 35, 36, 37, 38, 39, 90, 91, 92, 93, 94, 95}},
};

TEST(QualcommMpfJob, EachPartitionLandsInItsWindowInEverySocket) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  nandprog::JobConfig cfg = e2e::Config(g, g.blocks, kBad);
  cfg.params.push_back({"Bad block handling type", 26, ""});
  e2e::AddQmpWindows(cfg, kWindows);
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  u64 data_pages = 0;
  for (const e2e::PartitionWindow& w : kWindows) data_pages += u64{w.length} * g.pages_per_block;
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_EQ(e2e::WindowMismatch(g, kWindows, kBad.at(s), cfg.image,
                                  e2e::DevicePages(job.board().dut(nandprog::Dut(s)))),
              "");
    const nandprog::SocketResult& sr = r.sockets[s - 1];
    EXPECT_FALSE(sr.failed);
    EXPECT_EQ(sr.bad_blocks, kBad.at(s).size());
    EXPECT_EQ(sr.pages_programmed, data_pages);
    EXPECT_EQ(sr.pages_verified, data_pages);
  }
}

}  // namespace
