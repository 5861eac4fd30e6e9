// Shared by the tests of the multiple-partition schemes: partitions set as host parameters, and
// the per-socket maps and host selection those schemes must give, computed here from the
// windows and the bad blocks alone.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "support/bbm/scheme_harness.h"

namespace partcases {

constexpr u32 kNone = 0xFFFFFFFFu;

struct Part {
  u32 start, end, length;
};

// "<prefix> <n> Start", "... End", "... Length" for partitions first, first + 1, ... of `parts`,
// and for the next ones up to `total` Start 0xFFFFFFFF, End 0, Length 0 (not used).
inline void SetParts(bbmtest::SchemeHarness& h, const std::vector<Part>& parts, u32 total,
                     u32 first = 1, const std::string& prefix = "QMP Partition") {
  for (u32 i = 0; i < total; ++i) {
    const Part p = i < parts.size() ? parts[i] : Part{kNone, 0, 0};
    const std::string n = prefix + " " + std::to_string(first + i) + " ";
    h.host().set_param(n + "Start", p.start);
    h.host().set_param(n + "End", p.end);
    h.host().set_param(n + "Length", p.length);
  }
}

// The GXO keys "GXO Partition <n> Start", "... End", "... Size" and "... ID" for entries 1 to 16:
// the given partitions, then entries not used (Start and End 0xFFFFFFFF).
struct GxoPart {
  u32 start, end, size, id;
};
inline void SetGxo(bbmtest::SchemeHarness& h, const std::vector<GxoPart>& parts) {
  for (u32 i = 0; i < 16; ++i) {
    const GxoPart p = i < parts.size() ? parts[i] : GxoPart{kNone, kNone, 0, 0};
    const std::string n = "GXO Partition " + std::to_string(i + 1) + " ";
    h.host().set_param(n + "Start", p.start);
    h.host().set_param(n + "End", p.end);
    h.host().set_param(n + "Size", p.size);
    h.host().set_param(n + "ID", p.id);
  }
}

// The QMP v2.1 keys: "QMP Max Partitions" the number of `parts`, "QMP Data Offset" a header of
// `header_blocks` blocks of `block_words` words, the partitions numbered from 0.
inline void SetQmp21(bbmtest::SchemeHarness& h, const std::vector<Part>& parts, u32 header_blocks,
                     u32 block_words) {
  h.host().set_param("QMP Max Partitions", static_cast<u32>(parts.size()));
  h.host().set_param("QMP Data Offset", header_blocks * block_words);
  SetParts(h, parts, static_cast<u32>(parts.size()), 0);
}

// One socket's map over `dev` image blocks: inside the window of a used partition, logical
// block Start + i goes to block Start - ob + i for i < ob, and to the (i - ob + 1)-th block at or
// above Start that is not in `bad` after that; every other entry is 0xFFFFFFFF.
inline std::vector<u32> ExpectedMap(u32 dev, const std::vector<Part>& parts,
                                    const std::vector<u32>& bad, u32 ob = 0) {
  const std::set<u32> is_bad(bad.begin(), bad.end());
  std::vector<u32> map(dev, kNone);
  for (const Part& p : parts) {
    if (p.start == kNone) continue;
    u32 phys = p.start;
    for (u32 i = 0; p.start + i <= p.end && p.start + i < dev; ++i) {
      if (i < ob) {
        map[p.start + i] = p.start - ob + i;
        continue;
      }
      while (is_bad.count(phys)) ++phys;
      map[p.start + i] = phys++;
    }
  }
  return map;
}

inline bbmtest::SocketLists ExpectedMaps(u32 dev, const std::vector<Part>& parts,
                                         const bbmtest::SocketLists& bad, u32 ob = 0) {
  bbmtest::SocketLists maps;
  for (u32 s = 0; s < 4; ++s) maps[s] = ExpectedMap(dev, parts, bad[s], ob);
  return maps;
}

// The image blocks the host keeps selected for programming at the end of the selection log.
inline std::vector<u32> Selected(bbmtest::SchemeHarness& h, u32 blocks) {
  std::vector<u32> v;
  for (u32 b = 0; b < blocks; ++b)
    if (h.host().BlockSelected(1, b)) v.push_back(b);
  return v;
}

// Blocks lo .. hi, ascending.
inline std::vector<u32> Range(u32 lo, u32 hi) {
  std::vector<u32> v;
  for (u32 b = lo; b <= hi; ++b) v.push_back(b);
  return v;
}

// n "done" entries of a selection log.
inline std::vector<std::string> Dones(u32 n) { return std::vector<std::string>(n, "done"); }

// The lists one after the other.
inline std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// "1:b:0" for b = hi down to lo.
inline std::vector<std::string> DeselectedDown(u32 hi, u32 lo) {
  std::vector<std::string> v;
  for (u32 b = hi + 1; b-- > lo;) v.push_back("1:" + std::to_string(b) + ":0");
  return v;
}

// QMP v2.1 partition 0 as a window running downward, Start 10 to End 5, with a Length that
// makes the wrapped size minus Length 2^31: a signed spare count calls it not short.
inline void SetQmp21Downward(bbmtest::SchemeHarness& h) {
  h.host().set_param("QMP Partition 0 Start", 10);
  h.host().set_param("QMP Partition 0 End", 5);
  h.host().set_param("QMP Partition 0 Length", 0x7FFFFFFC);
}

// Lengths so far above a window that a signed count of its spare blocks wraps.
inline constexpr std::array<u32, 2> kFarAboveLengths{2163802880u, 0xFFFFFFFFu};

// The masks of the sockets the host was told failed, in order.
inline std::vector<u32> FailMasks(bbmtest::SchemeHarness& h) {
  std::vector<u32> masks;
  for (const auto& f : h.host().socket_fails()) masks.push_back(f.mask);
  return masks;
}

// After such a Length failed the sockets with bad blocks in the window ending at block 63 of a
// 64-block device: socket 1 (none bad there) keeps block 63 in place, no socket sends it past the
// device, and programming every page passes the harness's strict checks.
inline void ExpectNothingPastTheDevice(bbmtest::SchemeHarness& h) {
  const auto map = h.Translation();
  EXPECT_EQ(map[1][63], 63u);
  for (u32 s = 0; s < 4; ++s) EXPECT_TRUE(map[s][63] < 64 || map[s][63] == kNone) << s;
  h.Program();
}

}  // namespace partcases
