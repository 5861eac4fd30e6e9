// The sixteen partition parameters of the i.MX DBBT schemes for a job: partitions 1 ..
// parts.size() as given, the others not used (Start and End all ones); with `attributes` also
// "QMP Partition %d Attribute" = 0.
#pragma once

#include <string>
#include <vector>

#include "tools/nandprog/job.h"

namespace e2e {

struct ImxPart {
  u32 start, end, length;
};

inline void AddImxParts(nandprog::JobConfig& cfg, const std::vector<ImxPart>& parts,
                        bool attributes) {
  for (u32 n = 1; n <= 16; ++n) {
    const ImxPart p = n <= parts.size() ? parts[n - 1] : ImxPart{0xFFFFFFFFu, 0xFFFFFFFFu, 0};
    const std::string name = "QMP Partition " + std::to_string(n) + " ";
    cfg.params.push_back({name + "Start", p.start, ""});
    cfg.params.push_back({name + "End", p.end, ""});
    cfg.params.push_back({name + "Length", p.length, ""});
    if (attributes) cfg.params.push_back({name + "Attribute", 0, ""});
  }
}

}  // namespace e2e
