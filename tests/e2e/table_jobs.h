// Shared by the jobs of the partition schemes with table pages: the 2048 + 64 byte device cut
// to a few blocks, and the "QMP Partition" parameters (an Attribute per partition when given).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/layout_check.h"

namespace tablejobs {

inline constexpr u32 kNone = 0xFFFFFFFFu;

inline nandprog::Geometry Lp2048(u32 blocks) {
  nandprog::Geometry g =
      nandprog::ReadDeviceFile(std::filesystem::path(nandprog::DefaultParamsFile()).parent_path() /
                               "devices" / "lp2048x8.device");
  g.blocks = g.image_blocks = blocks;
  g.pages_per_block = 4;
  g.max_bad = 16;
  return g;
}

// Partitions {start, end, length} first, the others not used (all ones); with `attrs`, each
// partition's Attribute (all ones for the unused ones).
inline std::vector<nandprog::Param> QmpParams(const std::vector<std::array<u32, 3>>& parts,
                                              std::vector<nandprog::Param> p,
                                              const std::vector<u32>* attrs = nullptr) {
  for (u32 i = 0; i < 16; ++i) {
    const bool used = i < parts.size();
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", used ? parts[i][0] : kNone, ""});
    p.push_back({n + "End", used ? parts[i][1] : kNone, ""});
    p.push_back({n + "Length", used ? parts[i][2] : 0, ""});
    if (attrs) p.push_back({n + "Attribute", used ? (*attrs)[i] : kNone, ""});
  }
  return p;
}

// Runs the job, which must pass, and hands each host socket's two table pages to `check`:
// `tables` gives per host socket the blocks of the main and the mirror copy.
inline void RunAndCheckTables(const nandprog::JobConfig& cfg,
                              const std::map<u32, std::pair<u32, u32>>& tables,
                              const std::function<void(u32 socket, const std::vector<u8>& main,
                                                       const std::vector<u8>& mirror)>& check) {
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  for (const auto& [s, at] : tables) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    check(s, dev.page(at.first, 0), dev.page(at.second, 0));
  }
}

}  // namespace tablejobs
