// Shared by the tests of the schemes whose partitions the host gives in pages ("SMP Partition
// Number", "SMP Partition <n> Start", "... End", "... Length"): the parameters, and the windows
// in blocks that the independent map reference of partition_cases.h takes.
#pragma once

#include <string>
#include <vector>

#include "partition_cases.h"

namespace smpcases {

// A partition in pages as the host gives it.
struct Pages {
  u32 start, end, length;
};

inline void SetSmp(bbmtest::SchemeHarness& h, const std::vector<Pages>& parts) {
  h.host().set_param("SMP Partition Number", static_cast<u32>(parts.size()));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string n = "SMP Partition " + std::to_string(i + 1) + " ";
    h.host().set_param(n + "Start", parts[i].start);
    h.host().set_param(n + "End", parts[i].end);
    h.host().set_param(n + "Length", parts[i].length);
  }
}

// Whole blocks [first, last] with `blocks` data blocks, in pages of `ppb` pages per block.
inline Pages InBlocks(u32 first, u32 last, u32 blocks, u32 ppb) {
  return {first * ppb, last * ppb + ppb - 1, blocks * ppb};
}

// The windows in blocks: Start and End rounded down, Length rounded up.
inline std::vector<partcases::Part> Blocks(const std::vector<Pages>& parts, u32 ppb) {
  std::vector<partcases::Part> v;
  for (const Pages& p : parts)
    v.push_back({p.start / ppb, p.end / ppb, (p.length + ppb - 1) / ppb});
  return v;
}

}  // namespace smpcases
