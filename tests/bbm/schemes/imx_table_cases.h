// Shared by the tests of the i.MX table schemes: sixteen "QMP Partition" windows set as host
// parameters (unused ones Start and End all ones), the maps those schemes give below their table
// partition, and the two-bit table of a socket's bad blocks.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "support/bbm/scheme_harness.h"

namespace imxcases {

constexpr u32 kNone = 0xFFFFFFFFu;

struct Part {
  u32 start, end, length;
};

inline void SetParts(bbmtest::SchemeHarness& h, const std::vector<Part>& parts) {
  for (u32 i = 0; i < 16; ++i) {
    const Part p = i < parts.size() ? parts[i] : Part{kNone, kNone, 0};
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    h.host().set_param(n + "Start", p.start);
    h.host().set_param(n + "End", p.end);
    h.host().set_param(n + "Length", p.length);
  }
}

// Identity, with the windows of `walked` skipping `bad` (every block of the window walked).
inline std::vector<u32> WalkedMap(u32 dev, const std::vector<Part>& walked,
                                  const std::vector<u32>& bad) {
  const std::set<u32> is_bad(bad.begin(), bad.end());
  std::vector<u32> map(dev);
  for (u32 l = 0; l < dev; ++l) map[l] = l;
  for (const Part& p : walked) {
    u32 phys = p.start;
    for (u32 l = p.start; l <= p.end; ++l, ++phys) {
      while (is_bad.count(phys)) ++phys;
      map[l] = phys;
    }
  }
  return map;
}

// The two-bit table of `blocks` blocks with `bad` cleared.
inline std::vector<u8> TwoBitTable(u32 bytes, const std::vector<u32>& bad) {
  std::vector<u8> t(bytes, 0xFF);
  for (u32 b : bad) t[b / 4] = static_cast<u8>(t[b / 4] & ~(3u << (2 * (b % 4))));
  return t;
}

}  // namespace imxcases
