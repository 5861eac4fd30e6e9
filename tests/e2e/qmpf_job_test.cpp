// A whole job with the Qualcomm multiple-partition scheme: a whole-device image in three
// partition windows, programmed and verified into four sockets whose bad blocks lie inside the
// windows and between them. Each device is checked window by window against the rule computed
// here: the data of each partition in its window's good blocks, every other good block erased,
// the bad blocks holding only their factory marks.
#include <gtest/gtest.h>

#include <cstring>

#include "e2e/e2e_support.h"

namespace {

struct Window {
  u32 start, end, length;
};

// Three windows of 27, 27 and 32 blocks with 7, 5 and 8 blocks to spare.
const std::vector<Window> kWindows = {{4, 30, 20}, {34, 60, 22}, {64, 95, 24}};

// Per host socket: none; inside window 1, between windows 1 and 2, inside window 2; window 1 one
// short of its spare, the gap before window 3 and its Start; all of window 2's spare, the end of
// window 3 and blocks below window 1.
const std::map<u32, std::set<u32>> kBad = {
    {1, {}},
    {2, {5, 6, 31, 33, 40}},
    {3, {2, 25, 26, 27, 28, 29, 30, 61, 62, 63, 64}},
    {4, {1, 3, 35, 36, 37, 38, 39, 90, 91, 92, 93, 94, 95}},
};

// "" or the first difference between the device and the layout.
std::string Mismatch(const nandprog::Geometry& g, const std::set<u32>& bad,
                     const std::vector<u8>& image, const e2e::PageSource& pages) {
  // The image block each device block holds, or none.
  std::map<u32, u32> holds;
  for (const Window& w : kWindows) {
    u32 phys = w.start;
    for (u32 j = 0; j < w.length; ++j) {
      while (bad.count(phys)) ++phys;
      if (phys > w.end) return "window " + std::to_string(w.start) + " is short";
      holds[phys++] = w.start + j;
    }
  }
  const u32 pb = g.page_bytes();
  std::vector<u8> want(pb);
  for (u32 b = 0; b < g.blocks; ++b) {
    for (u32 p = 0; p < g.pages_per_block; ++p) {
      std::memset(want.data(), 0xFF, pb);
      std::string what = "erased";
      if (bad.count(b)) {
        what = "factory bad";
        for (u32 mp : g.mark_pages)
          if (mp == p) std::memset(&want[g.main_bytes() + g.mark_offset], 0x00, g.word_bytes());
      } else if (auto it = holds.find(b); it != holds.end()) {
        what = "image block " + std::to_string(it->second);
        const std::size_t at = (std::size_t{it->second} * g.pages_per_block + p) * pb;
        std::memcpy(want.data(), &image[at], pb);
      }
      const std::vector<u8> got = pages(b, p);
      if (got != want)
        return "device block " + std::to_string(b) + " page " + std::to_string(p) + " (" + what +
               ") differs";
    }
  }
  return "";
}

TEST(QualcommMpfJob, EachPartitionLandsInItsWindowInEverySocket) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  nandprog::JobConfig cfg = e2e::Config(g, g.blocks, kBad);
  cfg.params.push_back({"Bad block handling type", 26, ""});
  for (u32 i = 0; i < 16; ++i) {
    const Window w = i < kWindows.size() ? kWindows[i] : Window{0xFFFFFFFFu, 0, 0};
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    cfg.params.push_back({n + "Start", w.start, ""});
    cfg.params.push_back({n + "End", w.end, ""});
    cfg.params.push_back({n + "Length", w.length, ""});
  }
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  u64 data_pages = 0;
  for (const Window& w : kWindows) data_pages += u64{w.length} * g.pages_per_block;
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_EQ(
        Mismatch(g, kBad.at(s), cfg.image, e2e::DevicePages(job.board().dut(nandprog::Dut(s)))),
        "");
    const nandprog::SocketResult& sr = r.sockets[s - 1];
    EXPECT_FALSE(sr.failed);
    EXPECT_EQ(sr.bad_blocks, kBad.at(s).size());
    EXPECT_EQ(sr.pages_programmed, data_pages);
    EXPECT_EQ(sr.pages_verified, data_pages);
  }
}

}  // namespace
