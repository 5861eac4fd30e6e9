// A whole job through "Multi bad block scheme multi partition style" (ID 243) on four sockets
// with bad blocks under each of its three rules: every device holds what the rules computed
// here say (a good block of a kept partition its own image block, a good pair of a pair
// partition its own two, a skip partition's data in the window's good blocks), the blocks a
// socket's map leaves out and those without data erased, each bad block only its factory marks.
#include <gtest/gtest.h>

#include <cstring>

#include "e2e/layout_check.h"

namespace {

struct MbbsPart {
  u32 start, length, size;
};

// Rule 0 on blocks 1-12, rule 1 on 14-29, rule 2 on 40-59 and 64-95.
const std::vector<MbbsPart> kParts = {{1, 12, 12}, {14, 16, 16}, {40, 16, 20}, {64, 30, 32}};

// Device block -> image block of one socket under the three rules.
std::map<u32, u32> Holds(const std::set<u32>& bad) {
  std::map<u32, u32> h;
  const MbbsPart& p0 = kParts[0];
  for (u32 b = p0.start; b < p0.start + p0.size; ++b)
    if (!bad.count(b)) h[b] = b;
  const MbbsPart& p1 = kParts[1];
  for (u32 b = p1.start; b < p1.start + p1.size; b += 2)
    if (!bad.count(b) && !bad.count(b + 1)) h[b] = b, h[b + 1] = b + 1;
  for (std::size_t i = 2; i < kParts.size(); ++i) {
    u32 phys = kParts[i].start;
    for (u32 j = 0; j < kParts[i].length; ++j, ++phys) {
      while (bad.count(phys)) ++phys;
      h[phys] = kParts[i].start + j;
    }
  }
  return h;
}

TEST(MbbsJob, ThreeRulesInEverySocket) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  // Per host socket: none; one bad block under each rule; a bad pair partner and a skip
  // window's spare used up; bad blocks only between the partitions.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}},
      {2, {5, 17, 41}},
      {3, {12, 28, 64, 65}},
      {4, {13, 30, 60, 63}},
  };
  std::vector<nandprog::Param> params;
  for (std::size_t i = 0; i < kParts.size(); ++i) {
    const std::string k = "ALG_MBBS: Partition " + std::to_string(i) + " ";
    params.push_back({k + "Start", kParts[i].start, ""});
    params.push_back({k + "Length", kParts[i].length, ""});
    params.push_back({k + "Size", kParts[i].size, ""});
  }
  nandprog::JobConfig cfg = e2e::SchemeJob(243, g, g.blocks, bad, params);
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);

  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  const u32 pb = g.page_bytes();
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_FALSE(r.sockets[s - 1].failed);
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    const std::map<u32, u32> holds = Holds(bad.at(s));
    EXPECT_EQ(r.sockets[s - 1].pages_programmed, holds.size() * g.pages_per_block);
    std::vector<u8> want(pb);
    for (u32 b = 0; b < g.blocks; ++b) {
      for (u32 p = 0; p < g.pages_per_block; ++p) {
        std::memset(want.data(), 0xFF, pb);
        if (bad.at(s).count(b)) {
          for (u32 mp : g.mark_pages)
            if (mp == p) std::memset(&want[g.main_bytes() + g.mark_offset], 0x00, g.word_bytes());
        } else if (auto it = holds.find(b); it != holds.end()) {
          std::memcpy(want.data(),
                      &cfg.image[(std::size_t{it->second} * g.pages_per_block + p) * pb], pb);
        }
        ASSERT_EQ(dev.page(b, p), want) << "block " << b << " page " << p;
      }
    }
  }
}

}  // namespace
