// Shared by the tests of the Qualcomm EFS schemes: the EFS parameters set on the host, and the
// per-socket maps those schemes must give, computed here from the bad blocks alone.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "support/bbm/scheme_harness.h"

namespace efscases {

constexpr u32 kNone = 0xFFFFFFFFu;

struct Efs {
  u32 boot, img_fs, dev_fs;
};

inline void SetEfs(bbmtest::SchemeHarness& h, const Efs& e) {
  h.host().set_param("EFS: Boot/Code Partition Size", e.boot);
  h.host().set_param("EFS: Image Start block", e.img_fs);
  h.host().set_param("EFS: Device Start block", e.dev_fs);
}

// The n image blocks of one socket: the boot/code partition in the good blocks from block 0;
// the gap unmapped (`follow`: the gap continues in the good blocks after the boot/code
// partition, unmapped from the file system's first block on); the file system in the good
// blocks from dev_fs.
inline std::vector<u32> ExpectedMap(const Efs& e, u32 n, const std::vector<u32>& bad, bool follow) {
  const std::set<u32> is_bad(bad.begin(), bad.end());
  auto good_from = [&](u32& p) {
    while (is_bad.count(p)) ++p;
    return p++;
  };
  std::vector<u32> map(n, kNone);
  u32 p = 0;
  for (u32 l = 0; l < e.boot && l < n; ++l) map[l] = good_from(p);
  for (u32 l = e.boot; l < e.img_fs && l < n; ++l) {
    if (!follow) continue;
    const u32 k = good_from(p);
    if (k < e.dev_fs) map[l] = k;
  }
  u32 fs = e.dev_fs;
  for (u32 l = follow ? e.img_fs : std::max(e.boot, e.img_fs); l < n; ++l) map[l] = good_from(fs);
  return map;
}

inline bbmtest::SocketLists ExpectedMaps(const Efs& e, u32 n, const bbmtest::SocketLists& bad,
                                         bool follow) {
  bbmtest::SocketLists maps;
  for (u32 s = 0; s < 4; ++s) maps[s] = ExpectedMap(e, n, bad[s], follow);
  return maps;
}

// Socket 0 reports `bad`: the power-up goes on, and the socket passes (`line` empty) or is
// failed with `line` as the last event-log line.
inline void ExpectSocket0Check(bbmtest::SchemeHarness& h, const std::vector<u32>& bad,
                               const std::string& line) {
  EXPECT_FALSE(h.Scan({bad, {}, {}, {}}));
  if (line.empty()) {
    EXPECT_TRUE(h.host().socket_fails().empty());
    return;
  }
  EXPECT_EQ(h.host().log().back(), line);
  EXPECT_EQ(h.host().socket_fails().back(),
            (host::SocketFailRecord{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}));
}

// Blocks lo .. hi - 1.
inline std::vector<u32> Blocks(u32 lo, u32 hi) {
  std::vector<u32> v;
  for (u32 b = lo; b < hi; ++b) v.push_back(b);
  return v;
}

}  // namespace efscases
