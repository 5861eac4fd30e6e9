// Whole jobs through the QMP template schemes that add pages of their own: every device holds
// what the scheme writes (checked against the scheme harness's layout), and the table area's
// pages are checked byte for byte against the format, their parity computed independently.
#include <gtest/gtest.h>

#include "bbm/schemes/l5000_pages.h"
#include "e2e/layout_check.h"

namespace {

std::vector<nandprog::Param> SmpParams(const std::vector<std::array<u32, 3>>& windows) {
  std::vector<nandprog::Param> p;
  for (u32 i = 0; i < 16; ++i) {
    const std::array<u32, 3> w =
        i < windows.size() ? windows[i] : std::array<u32, 3>{0xFFFFFFFFu, 0xFFFFFFFFu, 0};
    const std::string n = "SMP Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", w[0], ""});
    p.push_back({n + "End", w[1], ""});
    p.push_back({n + "Length", w[2], ""});
  }
  return p;
}

TEST(QmpVariantsJob, L5000TableAreaOnFourSockets) {
  const nandprog::Geometry g = e2e::ShrinkDevice();  // 96 blocks of 8 pages of 2048 + 64 bytes
  // Per host socket: none; bad blocks in both windows and the last block; a run of three in
  // window 1 and the last two blocks; the last three blocks, so the table goes to D - 4.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5, 41, 95}}, {3, {10, 11, 12, 60, 94, 95}}, {4, {2, 30, 93, 94, 95}}};
  const nandprog::JobConfig cfg =
      e2e::SchemeJob(117, g, g.blocks, bad, SmpParams({{1, 40, 30}, {41, 88, 36}}));
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
  for (u32 s = 1; s <= 4; ++s) {
    EXPECT_FALSE(r.sockets[s - 1].failed) << s;
    EXPECT_EQ(r.sockets[s - 1].pages_programmed, u64{30 + 36 + 1} * g.pages_per_block) << s;
  }
  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  const std::map<u32, u32> table = {{1, 95}, {2, 94}, {3, 93}, {4, 92}};
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    const std::set<u32>& b = bad.at(s);
    EXPECT_EQ(dev.page(table.at(s), 0), l5000::SignaturePage());
    EXPECT_EQ(dev.page(table.at(s), 1), l5000::RefTablePage({b.begin(), b.end()}));
    const std::size_t at = (std::size_t{95} * g.pages_per_block + 2) * g.page_bytes();
    EXPECT_EQ(
        dev.page(table.at(s), 2),
        std::vector<u8>(cfg.image.begin() + static_cast<std::ptrdiff_t>(at),
                        cfg.image.begin() + static_cast<std::ptrdiff_t>(at + g.page_bytes())));
  }
}

}  // namespace
