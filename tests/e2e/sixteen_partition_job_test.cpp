// Whole jobs through the sixteen-partition family: the OMAP variant ("Qualcomm Multiple
// Partition style", ID 217) over three windows on four sockets whose bad blocks lie inside the
// windows, between them and at their edges, checked window by window against the rule computed
// here; and the scheme with main-area marks, whose power-up finds a written main-area byte on
// one socket only and lays that socket's partitions around it.
#include <gtest/gtest.h>

#include "e2e/layout_check.h"
#include "e2e/window_layout.h"

namespace {

// Three windows of 24, 32 and 34 blocks with 6, 6 and 4 blocks to spare, gaps between them
// and a window that ends on the device's last block.
const std::vector<e2e::PartitionWindow> kWindows = {{2, 25, 18}, {28, 59, 26}, {62, 95, 30}};

TEST(SixteenPartitionJob, OmapWindowsInEverySocket) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  // Per host socket: below window 1 and in the gaps only; at each window's Start; all of
  // window 1's spare and two adjacent blocks of window 3; window 2's last blocks, all of window
  // 3's spare at its end and block 1.
  const std::map<u32, std::set<u32>> bad = {
      {1, {1, 26, 27, 60, 61}},
      {2, {2, 28, 62}},
      {3, {3, 7, 11, 15, 19, 23, 70, 71}},
      {4, {1, 56, 57, 58, 59, 92, 93, 94, 95}},
  };
  nandprog::JobConfig cfg = e2e::SchemeJob(217, g, g.blocks, bad);
  e2e::AddQmpWindows(cfg, kWindows);
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
  u64 data_pages = 0;
  for (const e2e::PartitionWindow& w : kWindows) data_pages += u64{w.length} * g.pages_per_block;

  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_FALSE(r.sockets[s - 1].failed);
    EXPECT_EQ(r.sockets[s - 1].pages_programmed, data_pages);
    EXPECT_EQ(r.sockets[s - 1].pages_verified, data_pages);
    EXPECT_EQ(e2e::WindowMismatch(g, kWindows, bad.at(s), cfg.image,
                                  e2e::DevicePages(job.board().dut(nandprog::Dut(s)))),
              "");
  }
}

// The devices carry no spare-area marks: the format marks a bad block with a written byte in
// the main area of page 0 or 1. Socket 3 has one in block 10 (inside partition 1's window) on
// page 1; socket 2 in block 40 (inside partition 2's) on page 0. The image keeps the checked
// byte erased in every block, so the power-down's scan finds the same blocks again.
TEST(SixteenPartitionJob, MainAreaMarkFoundOnOneSocketOnly) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  nandprog::JobConfig cfg = e2e::SchemeJob(219, g, g.blocks, {}, {{"bad block detection", 1, ""}});
  e2e::AddQmpWindows(cfg, kWindows);
  for (u32 b = 0; b < g.blocks; ++b)
    for (u32 p = 0; p < 2; ++p)
      cfg.image[(std::size_t{b} * g.pages_per_block + p) * g.page_bytes()] = 0xFF;
  cfg.before_load = [](sim::Board& board, host::SimHost&) {
    board.dut(nandprog::Dut(3)).poke(10, 1, 0, 0x00);
    board.dut(nandprog::Dut(2)).poke(40, 0, 0, 0x5A);
  };
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;

  // The harness's power-up reads the same marks through the scheme's query protocol.
  const std::array<std::set<u32>, 4> found = {{{}, {40}, {10}, {}}};
  const auto h = e2e::HarnessFor(cfg, {});
  bbmtest::Devices marks;
  marks[nandprog::Dut(3)][{10, 1}] = std::vector<u8>(g.page_bytes(), 0xFF);
  marks[nandprog::Dut(3)][{10, 1}][0] = 0x00;
  marks[nandprog::Dut(2)][{40, 0}] = std::vector<u8>(g.page_bytes(), 0xFF);
  marks[nandprog::Dut(2)][{40, 0}][0] = 0x5A;
  ASSERT_FALSE(h->PowerUp(marks));
  bbmtest::Devices written = h->Program();
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const int dut = nandprog::Dut(s);
    EXPECT_FALSE(r.sockets[s - 1].failed);
    // The marked block keeps its mark and nothing else; every other page as the harness says.
    for (u32 b : found[s - 1]) {
      EXPECT_EQ(written[dut].count({b, 0}) + written[dut].count({b, 1}), 0u);
      written[dut].insert(*marks[dut].begin());
    }
    EXPECT_EQ(e2e::DeviceMismatch(g, {}, {}, written[dut], e2e::DevicePages(job.board().dut(dut))),
              "");
  }
  // Socket 3's partition 1 moved past block 10; socket 4's did not.
  EXPECT_EQ(job.board().dut(nandprog::Dut(3)).page(11, 0),
            std::vector<u8>(cfg.image.begin() + 10 * g.pages_per_block * g.page_bytes(),
                            cfg.image.begin() + (10 * g.pages_per_block + 1) * g.page_bytes()));
  EXPECT_EQ(job.board().dut(nandprog::Dut(4)).page(10, 0),
            std::vector<u8>(cfg.image.begin() + 10 * g.pages_per_block * g.page_bytes(),
                            cfg.image.begin() + (10 * g.pages_per_block + 1) * g.page_bytes()));
}

}  // namespace
