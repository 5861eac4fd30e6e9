// A whole job through "Skip With Block0 BBT": four sockets with different bad blocks, block 0's
// table page of every device byte for byte with its sector parity (long division), and every
// other page as the scheme lays it.
#include <gtest/gtest.h>

#include <string>

#include "bbm/schemes/block0_bbt_pages.h"
#include "e2e/layout_check.h"
#include "e2e/lp2048_device.h"
#include "tools/nandprog/dump.h"

namespace {

TEST(Block0BbtJob, TablePagesOfEverySocket) {
  const nandprog::Geometry g = e2e::Lp2048Device(128);
  // Host socket 1: none; 2: blocks 1 to 3 (block 4 still good); 3: image blocks; 4: the top.
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {1, 2, 3}}, {3, {5, 6, 40}}, {4, {127}}};
  const nandprog::JobConfig cfg =
      e2e::SchemeJob(307, g, 100, bad, {{"Check BB Marker In DataFile", 0, ""}});
  {
    nandprog::Job job(cfg);
    const nandprog::JobResult r = job.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    const auto h = e2e::HarnessFor(cfg, {});
    for (u32 s = 1; s <= 4; ++s) {
      SCOPED_TRACE("socket " + std::to_string(s));
      const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
      EXPECT_EQ(dev.page(0, 0),
                block0cases::TablePage(h->ImagePage(0, 0), 0, 128, 2048, bad.at(s)));
      EXPECT_EQ(dev.page(0, 1), h->ImagePage(0, 1));
    }
  }
  e2e::ExpectJobLayout(cfg);
}

}  // namespace
