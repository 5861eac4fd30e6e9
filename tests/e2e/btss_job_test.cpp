// A whole job through "Skip MPF BTSS" (ID 237) on four sockets with different bad blocks in and
// between the windows: block 0's pages 0-3 of every socket hold that socket's list and status
// pages, checked byte for byte against the format computed here (CRC-16 by long division, the
// BCH parity by zero syndromes); every other page follows the window rule.
#include <gtest/gtest.h>

#include "bbm/schemes/btss_reference.h"
#include "e2e/layout_check.h"
#include "e2e/window_layout.h"

namespace {

using btss::Bytes;

// Windows of 20, 34 and 38 blocks with 4 blocks to spare each; none holds block 0.
const std::vector<e2e::PartitionWindow> kWindows = {{1, 20, 16}, {24, 57, 30}, {58, 95, 34}};

TEST(BtssJob, BlockZeroPageSetInEverySocket) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  // Per host socket: none; inside window 1 and between windows 2 and 3; at each window's
  // Start; window 3's last blocks and the gap below window 2.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}},
      {2, {5, 21, 22, 23}},
      {3, {1, 24, 58}},
      {4, {21, 90, 91, 92, 93}},
  };
  nandprog::JobConfig cfg = e2e::SchemeJob(237, g, g.blocks, bad);
  e2e::AddQmpWindows(cfg, kWindows);
  for (u32 n = 1; n <= 16; ++n)
    cfg.params.push_back({"QMP Partition " + std::to_string(n) + " Attribute", n, ""});
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);

  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_FALSE(r.sockets[s - 1].failed);
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    const std::set<u32>& list = bad.at(s);
    const Bytes listed = btss::ListData(list);
    const Bytes status = btss::StatusData(static_cast<u32>(list.size()));
    for (u32 p = 0; p < 3; ++p) EXPECT_EQ(btss::PageMismatch(dev.page(0, p), listed), "") << p;
    EXPECT_EQ(btss::PageMismatch(dev.page(0, 3), status), "");
    // Pages 4 and on of block 0 come from the image.
    const std::size_t at = 4 * std::size_t{g.page_bytes()};
    EXPECT_EQ(dev.page(0, 4), Bytes(cfg.image.begin() + at, cfg.image.begin() + at + 2112));
    // The windows by their rule; block 0 (checked above) counted as erased there.
    const e2e::PageSource pages = e2e::DevicePages(dev);
    const e2e::PageSource rest = [&](u32 b, u32 p) {
      return b == 0 ? Bytes(g.page_bytes(), 0xFF) : pages(b, p);
    };
    EXPECT_EQ(e2e::WindowMismatch(g, kWindows, list, cfg.image, rest), "");
  }
}

}  // namespace
