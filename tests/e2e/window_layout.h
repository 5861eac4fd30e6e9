// The rule of the multiple-partition layouts, computed from the windows and a socket's bad
// blocks alone, for whole jobs: partition i's image block Start + j lies in the (j + 1)-th good
// block of its window [Start, End], every other good block is erased, and each bad block holds
// its factory marks and nothing else.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace e2e {

struct PartitionWindow {
  u32 start, end, length;
};

// "" or the first page of the device (`pages`) that differs from `holds` (device block -> image
// block): those blocks hold their image block, other bad blocks only their factory marks, every
// other block is erased.
inline std::string HoldsMismatch(const nandprog::Geometry& g, const std::map<u32, u32>& holds,
                                 const std::set<u32>& bad, const std::vector<u8>& image,
                                 const PageSource& pages) {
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
      if (pages(b, p) != want)
        return "device block " + std::to_string(b) + " page " + std::to_string(p) + " (" + what +
               ") differs";
    }
  }
  return "";
}

// "" or the first page of the device (`pages`) that differs from the rule for `image`.
inline std::string WindowMismatch(const nandprog::Geometry& g,
                                  const std::vector<PartitionWindow>& windows,
                                  const std::set<u32>& bad, const std::vector<u8>& image,
                                  const PageSource& pages) {
  std::map<u32, u32> holds;  // device block -> image block
  for (const PartitionWindow& w : windows) {
    u32 phys = w.start;
    for (u32 j = 0; j < w.length; ++j) {
      while (bad.count(phys)) ++phys;
      if (phys > w.end) return "window " + std::to_string(w.start) + " is short";
      holds[phys++] = w.start + j;
    }
  }
  return HoldsMismatch(g, holds, bad, image, pages);
}

// The "QMP Partition <n> Start/End/Length" parameters of `windows`, n from 1, and Start
// 0xFFFFFFFF (not used) up to partition 16.
inline void AddQmpWindows(nandprog::JobConfig& cfg, const std::vector<PartitionWindow>& windows) {
  for (u32 i = 0; i < 16; ++i) {
    const PartitionWindow w = i < windows.size() ? windows[i] : PartitionWindow{0xFFFFFFFFu, 0, 0};
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    cfg.params.push_back({n + "Start", w.start, ""});
    cfg.params.push_back({n + "End", w.end, ""});
    cfg.params.push_back({n + "Length", w.length, ""});
  }
}

}  // namespace e2e
