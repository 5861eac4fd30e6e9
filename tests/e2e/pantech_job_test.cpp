// A whole job through "Pantech Bad Block Management" on its 2048-block device of 2048 + 64-byte
// pages: four sockets with different bad blocks in the boot area, every device as the harness
// lays it, and each socket's system block (block 0, pages 0-7) byte for byte with the bad blocks
// it met and the Reed-Solomon parities.
#include <gtest/gtest.h>

#include <string>

#include "bbm/schemes/pantech_cases.h"
#include "e2e/layout_check.h"

namespace {

TEST(PantechJob, SystemBlockOfEverySocket) {
  // Eight pages a block: the system block takes block 0's first eight.
  const nandprog::Geometry g = e2e::LargePageDevice(2048, 8, 20);
  // Host socket 1: none; 2-4: boot-area blocks (block 0 holds the system block and stays good).
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {5}}, {3, {10, 20}}, {4, {1, 30}}};
  const nandprog::JobConfig cfg =
      e2e::SchemeJob(118, g, 40, bad,
                     {{"Pantech_Skip: Boot and DMSS Size (in blocks)", 40, ""},
                      {"Pantech_Skip: Data 1 Size (in blocks)", 0, ""},
                      {"Pantech_Skip: Data 2 Size (in blocks)", 0, ""}});
  {
    nandprog::Job job(cfg);
    const nandprog::JobResult r = job.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    for (const auto& [s, blocks] : bad) {
      SCOPED_TRACE("socket " + std::to_string(s));
      EXPECT_FALSE(r.sockets[s - 1].failed);
      const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
      const pantech_cases::Bytes param =
          pantech_cases::SysParam({std::vector<u32>(blocks.begin(), blocks.end()), {}, {}});
      for (u32 k = 0; k < 8; ++k) EXPECT_EQ(dev.page(0, k), pantech_cases::SysPage(param, k)) << k;
    }
  }
  e2e::ExpectJobLayout(cfg);
}

}  // namespace
