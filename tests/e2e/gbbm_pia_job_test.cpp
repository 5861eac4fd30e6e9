// A whole job through "Samsung GBBM2.2 For PIA File" on large pages: four sockets with bad
// blocks in the locked, unlocked and reserved areas. Every device holds the harness's layout;
// the UPCB and LPCB blocks hold the control pages with their spare codes as the format states.
#include <gtest/gtest.h>

#include "bbm/schemes/gbbm_pia_cases.h"
#include "e2e/layout_check.h"

namespace {

using gbbmcases::Bytes;
constexpr u32 kPia = 77;

TEST(GbbmPiaJobTest, ControlBlocksInFourSockets) {
  // 96 blocks of 8 pages of 2048 + 64 bytes; UBA from 1, unlocked area from 30, RBA 80..95:
  // 79 user blocks, then the six control blocks.
  const nandprog::Geometry g = e2e::ShrinkDevice();
  const std::vector<piacases::Part> parts = {{1, 0x100, 0, 30}, {2, 0x200, 30, 50}};
  std::vector<nandprog::Param> params = {{"UBA area: Start block", 1, ""},
                                         {"Unlocked area: Start block", 30, ""},
                                         {"RBA area: Start block", 80, ""},
                                         {"RBA area: Number of blocks", 16, ""},
                                         {"Partition Table Format start size", 0, ""}};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string n = "Partition " + std::to_string(i + 1);
    params.push_back({n + " ID", parts[i].id, ""});
    params.push_back({n + " Attribute", parts[i].attr, ""});
    params.push_back({n + " Start", parts[i].start, ""});
    params.push_back({n + " Length", parts[i].length, ""});
  }
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5, 40, 80}}, {3, {12, 13, 95}}, {4, {33, 82, 94}}};
  // Per host socket: control blocks, unlocked and locked map entries.
  const std::map<u32, piacases::Socket> sockets = {
      {1, {{80, 81, 82, 83, 95, 94}, {}, {}}},
      {2, {{81, 82, 83, 84, 95, 94}, {{40, 85}}, {{5, 93}}}},
      {3, {{80, 81, 82, 83, 94, 93}, {}, {{12, 92}, {13, 91}}}},
      {4, {{80, 81, 83, 84, 95, 93}, {{33, 85}}, {}}},
  };
  const nandprog::JobConfig cfg = e2e::SchemeJob(kPia, g, 40, bad, params);
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
  // The control pages, from the harness's own run of the scheme on the job's values.
  std::array<std::set<u32>, 4> factory;
  for (const auto& [s, b] : bad) factory[s - 1] = b;
  const auto h = e2e::HarnessFor(cfg, factory);
  const bbmtest::Devices written = h->Program();
  std::array<piacases::Socket, 4> byDut;
  for (const auto& [s, x] : sockets) byDut[nandprog::Dut(s)] = x;
  const bbmtest::Geometry hg = h->geometry();
  piacases::ExpectControlBlocks(written, hg, piacases::kPia, byDut, parts, 80);
  for (u32 s = 1; s <= 4; ++s) EXPECT_FALSE(r.sockets[s - 1].failed);
}

}  // namespace
