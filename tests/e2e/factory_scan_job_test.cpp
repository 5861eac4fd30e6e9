// What the power-up scan makes of the factory marks, and what the layout check expects of it:
// option word 4 chooses the pages it reads (a device marked on pages 0 and 1 read on its last
// page shows no bad block, so the job erases and programs its marked blocks), and "Fill00 to
// Initial BB" programs 0x00 over the pages it read in the blocks it found marked. The cases run
// in one process, one job after another: each starts from the device record as the module is
// loaded with it, whatever option word the job before it gave.
#include <gtest/gtest.h>

#include "e2e/layout_check.h"

namespace {

e2e::FactoryScan Scan(std::vector<u32> pages, bool fill00 = false,
                      std::optional<u32> column = std::nullopt) {
  e2e::FactoryScan scan;
  scan.pages = std::move(pages);
  scan.fill00 = fill00;
  scan.column = column;
  return scan;
}

struct ScanCase {
  const char* what;
  std::vector<nandprog::Param> params;
  e2e::FactoryScan scan;
  bool marks_seen;
};

TEST(FactoryScanJob, DevicesHoldWhatTheScanMadeOfTheMarks) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  const u32 last = g.pages_per_block - 1;
  const std::vector<ScanCase> cases = {
      {"pages 0 and 1", {}, Scan({0, 1}), true},
      {"last page only", {{"SFSPCFY: reserved4", 0x10, ""}}, Scan({last}), false},
      {"pages 0 and 1, filled", {{"Fill00 to Initial BB", 1, ""}}, Scan({0, 1}, true), true},
      {"first and last page, filled",
       {{"SFSPCFY: reserved4", 0x50, ""}, {"Fill00 to Initial BB", 1, ""}},
       Scan({0, last}, true),
       true},
  };
  const std::map<u32, std::set<u32>> bad = {{1, {1, 3}}, {2, {}}, {3, {7}}, {4, {2, 9}}};
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.what);
    nandprog::JobConfig cfg = e2e::SchemeJob(1, g, 16, bad, c.params);
    cfg.ops = {nandprog::Op::Id, nandprog::Op::Erase, nandprog::Op::Program, nandprog::Op::Verify};
    nandprog::Job job(cfg);
    const nandprog::JobResult r = job.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;

    const std::array<std::set<u32>, 4> seen = e2e::ExpectScannedLayout(cfg, job, c.scan);
    for (u32 s = 1; s <= 4; ++s)
      EXPECT_EQ(seen[s - 1], c.marks_seen ? job.factory_bad(s) : std::set<u32>{}) << "socket " << s;
    // Socket 1's block 1, marked: skipped (filled with zeros on the pages read), or taken for
    // good and holding image block 1.
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(1));
    const auto block1 = cfg.image.begin() + g.block_bytes();
    if (!c.marks_seen)
      EXPECT_EQ(dev.page(1, 0), std::vector<u8>(block1, block1 + g.page_bytes()));
    else if (c.scan.fill00)
      for (u32 p : c.scan.pages) EXPECT_EQ(dev.page(1, p), std::vector<u8>(g.page_bytes(), 0));
    else
      EXPECT_EQ(dev.page(1, 0), e2e::FactoryMarkPage(g));
  }
}

// A scan that compares another spare word than the marked one passes over every mark, unless
// the factory cleared the whole spare area; the module's own list for small x16 pages tests the
// device's mark word wherever the scheme would look.
TEST(FactoryScanJob, AScanOfAnotherSpareWordSeesNoMark) {
  const std::set<u32> bad = {2, 5};
  bbmtest::SchemeHarness h;
  h.Create(1);
  nandprog::Geometry g = e2e::ShrinkDevice(16, 2, 4);
  EXPECT_EQ(e2e::MarksTheScanSees(h, g, bad, Scan({0, 1}, false, 3)), std::set<u32>{});
  EXPECT_EQ(e2e::MarksTheScanSees(h, g, bad, Scan({0, 1}, false, g.mark_offset)), bad);
  g.mark_whole_spare = true;
  EXPECT_EQ(e2e::MarksTheScanSees(h, g, bad, Scan({0, 1}, false, 3)), bad);
  g.mark_whole_spare = false;
  g.bus_width = 16;
  g.main_words = 256;
  g.spare_words = 8;
  EXPECT_EQ(e2e::MarksTheScanSees(h, g, bad, Scan({0, 1}, false, 3)), bad);
}

// With option word 4 bit 7 the scan compares with 0 and takes the sockets that match for bad.
// The "EMP File System for SDKR2A" list asks for spare words 0, 1 and 5 all to differ from
// 0xFFFF, which a factory mark in one word never does; compared with 0, that one word of 0
// makes the block bad. The job then passes over the marked blocks, whether it erases the whole
// device or through the scheme (bit 0).
TEST(FactoryScanJob, AMarkListComparedWithZeroSeesAMarkInOneWord) {
  const nandprog::Geometry g = e2e::ShrinkDevice(32, 8, 4);
  const std::map<u32, std::set<u32>> bad = {{1, {3, 6}}, {2, {}}, {3, {2}}, {4, {4, 5, 9}}};
  {
    bbmtest::SchemeHarness h;
    h.Create(146);
    EXPECT_EQ(e2e::MarksTheScanSees(h, g, bad.at(1)), std::set<u32>{});
  }
  for (const u32 word4 : {0x80u, 0x81u}) {
    SCOPED_TRACE(word4);
    nandprog::JobConfig cfg = e2e::SchemeJob(146, g, 16, bad, {{"SFSPCFY: reserved4", word4, ""}});
    cfg.ops = {nandprog::Op::Id, nandprog::Op::Erase, nandprog::Op::Program, nandprog::Op::Verify};
    nandprog::Job job(cfg);
    const nandprog::JobResult r = job.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    EXPECT_EQ(job.erase_by_scheme(), (word4 & 1) != 0);
    e2e::FactoryScan scan;
    scan.zero_is_bad = true;
    const std::array<std::set<u32>, 4> seen = e2e::ExpectScannedLayout(cfg, job, scan);
    for (u32 s = 1; s <= 4; ++s) EXPECT_EQ(seen[s - 1], job.factory_bad(s)) << "socket " << s;
  }
}

}  // namespace
