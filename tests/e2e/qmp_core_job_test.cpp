// Whole jobs through the QMP core scheme and the skip scheme with a fixed block 0: every device
// holds what the scheme writes (checked byte for byte against the scheme harness's layout, on
// top of the factory marks), and the pages the rule puts in known places are where it says.
#include <gtest/gtest.h>

#include "e2e/layout_check.h"

namespace {

struct Window {
  u32 start, end, length;
};

// Three windows of 27, 27 and 32 blocks with 7, 5 and 8 blocks to spare, gaps between them.
const std::vector<Window> kWindows = {{4, 30, 20}, {34, 60, 22}, {64, 95, 24}};

std::vector<nandprog::Param> QmpParams(const std::vector<Window>& windows) {
  std::vector<nandprog::Param> p;
  for (u32 i = 0; i < 16; ++i) {
    const Window w = i < windows.size() ? windows[i] : Window{0xFFFFFFFFu, 0xFFFFFFFFu, 0};
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", w.start, ""});
    p.push_back({n + "End", w.end, ""});
    p.push_back({n + "Length", w.length, ""});
  }
  return p;
}

std::vector<u8> ImagePage(const nandprog::JobConfig& cfg, u32 block, u32 page) {
  const nandprog::Geometry& g = cfg.geometry;
  const std::size_t at = (std::size_t{block} * g.pages_per_block + page) * g.page_bytes();
  return std::vector<u8>(cfg.image.begin() + static_cast<std::ptrdiff_t>(at),
                         cfg.image.begin() + static_cast<std::ptrdiff_t>(at + g.page_bytes()));
}

TEST(QmpCoreJob, MpfIeccLaysEachPartitionIntoItsWindowOnEverySocket) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  // Per host socket: none; inside window 1 and between windows 1 and 2 and inside window 2;
  // window 1 one short of its spare, the gap before window 3 and its Start; all of window 2's
  // spare, the end of window 3 and blocks below window 1.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}},
      {2, {5, 6, 31, 33, 40}},
      {3, {2, 25, 26, 27, 28, 29, 30, 61, 62, 63, 64}},
      {4, {1, 3, 35, 36, 37, 38, 39, 90, 91, 92, 93, 94, 95}},
  };
  std::vector<nandprog::Param> params = QmpParams(kWindows);
  params.push_back({"Internal ECC Starting Block #", 64, ""});
  const nandprog::JobConfig cfg = e2e::SchemeJob(257, g, g.blocks, bad, params);
  nandprog::Job job(cfg);
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
  u64 data_pages = 0;
  for (const Window& w : kWindows) data_pages += u64{w.length} * g.pages_per_block;
  for (u32 s = 1; s <= 4; ++s) {
    const nandprog::SocketResult& sr = r.sockets[s - 1];
    EXPECT_FALSE(sr.failed) << s;
    EXPECT_EQ(sr.bad_blocks, bad.at(s).size()) << s;
    EXPECT_EQ(sr.pages_programmed, data_pages) << s;
    EXPECT_EQ(sr.pages_verified, data_pages) << s;
  }
  // Where the windows' rule puts a few pages, counted by hand: host socket 2's image block 4
  // on block 4, 5 on 7 (behind 5 and 6), window 2's first image block on 34 (33 lies below the
  // window); socket 3's window 3 starts behind its bad block 64; socket 4's window 2 on 34, then
  // behind 35 to 39.
  ASSERT_EQ(job.Run().exit_status(), 0);
  const auto page = [&](u32 s, u32 b, u32 p) {
    return job.board().dut(nandprog::Dut(s)).page(b, p);
  };
  EXPECT_EQ(page(2, 4, 0), ImagePage(cfg, 4, 0));
  EXPECT_EQ(page(2, 7, 1), ImagePage(cfg, 5, 1));
  EXPECT_EQ(page(2, 34, 0), ImagePage(cfg, 34, 0));
  EXPECT_EQ(page(3, 65, 3), ImagePage(cfg, 64, 3));
  EXPECT_EQ(page(4, 34, 7), ImagePage(cfg, 34, 7));
  EXPECT_EQ(page(4, 40, 7), ImagePage(cfg, 35, 7));
  EXPECT_EQ(page(1, 31, 0), std::vector<u8>(g.page_bytes(), 0xFF));  // between the windows
}

// The scheme erases and programs block 0 wherever it is bad, which wipes its factory mark: the
// job leaves out the power-down scan ("Check BB Marker In DataFile" 0), which would otherwise
// find the bad block gone, and the check expects no mark in a bad block 0.
TEST(QmpCoreJob, SkipWithCheckImageEccProgramsBlock0EvenWhereItIsBad) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {0}}, {3, {0, 2, 3, 50}}, {4, {7, 80, 81, 95}}};
  const nandprog::JobConfig cfg =
      e2e::SchemeJob(254, g, 60, bad, {{"Check BB Marker In DataFile", 0, ""}});
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  std::array<std::set<u32>, 4> factory;
  for (u32 s = 1; s <= 4; ++s) factory[s - 1] = job.factory_bad(s);
  const auto h = e2e::HarnessFor(cfg, factory, [](bbmtest::SchemeHarness& x) {
    x.AllowBadTarget("image block 0 goes to block 0 even where block 0 is bad");
  });
  const bbmtest::Devices written = h->Program();
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const int dut = nandprog::Dut(s);
    const std::set<u32> erased = factory[s - 1].count(0) ? std::set<u32>{0} : std::set<u32>{};
    EXPECT_EQ(e2e::DeviceMismatch(g, factory[s - 1], erased, written[dut],
                                  e2e::DevicePages(job.board().dut(dut))),
              "");
    EXPECT_FALSE(r.sockets[s - 1].failed);
    EXPECT_EQ(r.sockets[s - 1].pages_programmed, u64{e2e::SkipBlocks(g)} * g.pages_per_block);
    EXPECT_EQ(job.board().dut(dut).page(0, 0), ImagePage(cfg, 0, 0));
  }
  // Host socket 3: image block 1 behind the bad blocks 0, 2 and 3 (block 0 counts for the blocks
  // above it), on block 4; block 1 holds nothing.
  EXPECT_EQ(job.board().dut(nandprog::Dut(3)).page(4, 2), ImagePage(cfg, 1, 2));
  EXPECT_EQ(job.board().dut(nandprog::Dut(3)).page(1, 0), std::vector<u8>(g.page_bytes(), 0xFF));
}

}  // namespace
