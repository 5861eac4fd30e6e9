// Whole jobs with two numbered-partition schemes, each on four sockets with different bad
// blocks: "BBM Mixed MPF Engage" with SKIP and IGNORE windows, and "QMP v21 En with BB
// Limitation 256P" with an image header and special areas. Each device is checked partition by
// partition against the rule computed here: a SKIP window's data in its good blocks, an IGNORE
// window's data on its own blocks but the bad ones, every other good block erased, the bad
// blocks holding only their factory marks.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "e2e/e2e_support.h"
#include "e2e/window_layout.h"

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;

struct Window {
  u32 start, end, length;
  bool ignore = false;
};

// Device block -> image block it holds. `header`: image blocks before the data.
std::map<u32, u32> Holds(const std::vector<Window>& windows, const std::set<u32>& bad, u32 header,
                         std::string& error) {
  std::map<u32, u32> holds;
  for (const Window& w : windows) {
    if (w.ignore) {
      for (u32 k = w.start; k < w.start + w.length; ++k)
        if (!bad.count(k)) holds[k] = k;
      continue;
    }
    u32 phys = w.start;
    for (u32 j = 0; j < w.length; ++j) {
      while (bad.count(phys)) ++phys;
      if (phys > w.end) error = "window " + std::to_string(w.start) + " is short";
      holds[phys++] = header + w.start + j;
    }
  }
  return holds;
}

// "" or the first difference between the device and the layout.
std::string Mismatch(const nandprog::Geometry& g, const std::set<u32>& bad,
                     const std::vector<u8>& image, const e2e::PageSource& pages,
                     const std::vector<Window>& windows, u32 header) {
  std::string error;
  const std::map<u32, u32> holds = Holds(windows, bad, header, error);
  if (!error.empty()) return error;
  return e2e::HoldsMismatch(g, holds, bad, image, pages);
}

void ExpectDevices(nandprog::Job& job, const nandprog::JobResult& r, const nandprog::Geometry& g,
                   const nandprog::JobConfig& cfg, const std::map<u32, std::set<u32>>& bad,
                   const std::vector<Window>& windows, u32 header) {
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_EQ(Mismatch(g, bad.at(s), cfg.image, e2e::DevicePages(job.board().dut(nandprog::Dut(s))),
                       windows, header),
              "");
    std::string error;
    const u64 data_pages = u64{Holds(windows, bad.at(s), header, error).size()} * g.pages_per_block;
    const nandprog::SocketResult& sr = r.sockets[s - 1];
    EXPECT_FALSE(sr.failed);
    EXPECT_EQ(sr.bad_blocks, bad.at(s).size());
    EXPECT_EQ(sr.pages_programmed, data_pages);
    EXPECT_EQ(sr.pages_verified, data_pages);
  }
}

void AddWindows(nandprog::JobConfig& cfg, const std::vector<Window>& windows, u32 total, u32 first,
                bool attributes) {
  for (u32 i = 0; i < total; ++i) {
    const Window w = i < windows.size() ? windows[i] : Window{kNone, 0, 0};
    const std::string n = "QMP Partition " + std::to_string(first + i) + " ";
    cfg.params.push_back({n + "Start", w.start, ""});
    cfg.params.push_back({n + "End", w.end, ""});
    cfg.params.push_back({n + "Length", w.length, ""});
    if (attributes)
      cfg.params.push_back(
          {n + "Attribute", i < windows.size() ? (w.ignore ? 1u : 2u) : kNone, ""});
  }
}

TEST(PartitionSkipJobs, SkipAndIgnoreWindowsOnFourSockets) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  // A SKIP window with 7 blocks to spare, an IGNORE window with 5, a SKIP window with 8.
  const std::vector<Window> windows = {{4, 30, 20}, {31, 60, 25, true}, {64, 95, 24}};
  // Per host socket: none; bad blocks in the SKIP window and in the IGNORE window's data; the
  // IGNORE window's spare and a run; blocks outside every window and at the end.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}},
      {2, {5, 6, 33, 40}},
      {3, {2, 31, 32, 33, 34, 35, 70}},
      {4, {1, 61, 62, 63, 55, 90, 91, 92, 93, 94, 95}},
  };
  nandprog::JobConfig cfg = e2e::Config(g, g.blocks, bad);
  cfg.params.push_back({"Bad block handling type", 0x153, ""});
  AddWindows(cfg, windows, 256, 1, true);
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  ExpectDevices(job, r, g, cfg, bad, windows, 0);
}

TEST(PartitionSkipJobs, HeaderAndSpecialAreasOnFourSockets) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  constexpr u32 kHeader = 2;
  // The first window starts below the header: its data (image blocks 2 ..) from block 0 on.
  const std::vector<Window> windows = {{0, 30, 20}, {31, 60, 22}, {64, 93, 20}};
  const std::map<u32, std::set<u32>> bad = {
      {1, {}},
      {2, {1, 2, 40}},
      {3, {30, 31, 32, 33, 34, 35, 61, 62, 63}},
      {4, {10, 11, 12, 13, 14, 80, 81, 94, 95}},
  };
  nandprog::JobConfig cfg = e2e::Config(g, g.blocks, bad);
  cfg.params.push_back({"Bad block handling type", 0x160, ""});
  cfg.params.push_back({"QMP Max Partitions", static_cast<u32>(windows.size()), ""});
  cfg.params.push_back({"QMP Data Offset", kHeader * g.pages_per_block * g.page_bytes(), ""});
  AddWindows(cfg, windows, static_cast<u32>(windows.size()), 0, false);
  // Areas each socket meets exactly: at most 5 bad blocks in the first window, 2 in the last,
  // and an area no partition number reaches.
  const std::vector<std::array<u32, 4>> areas = {{1, 0, 30, 5}, {3, 64, 93, 2}, {9, 94, 95, 2}};
  for (const auto& [n, start, end, max] : areas) {
    const std::string k = "BBL Partition " + std::to_string(n) + " ";
    cfg.params.push_back({k + "Start", start, ""});
    cfg.params.push_back({k + "End", end, ""});
    cfg.params.push_back({k + "Maximum Num of BB Allowed", max, ""});
  }
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason << r.sockets[0].failed << r.sockets[1].failed
                                << r.sockets[2].failed << r.sockets[3].failed;
  ExpectDevices(job, r, g, cfg, bad, windows, kHeader);
}

}  // namespace
