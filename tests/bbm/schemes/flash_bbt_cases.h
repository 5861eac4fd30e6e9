// Shared by the tests of the "Bbt0"/"1tbB" flash-table schemes: the two-bit table page a
// layout gives, built from the format (not from the kit), and a device page with its byte pairs
// exchanged as a 16-bit bus leaves it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "bbm/schemes/imx_table_cases.h"

namespace flashbbt {

using Bytes = std::vector<u8>;

// 2048 blocks of one 2048 + 64-byte page: the table's 512 bytes in full.
inline const bbmtest::Geometry k2048Blocks{.dev_blocks = 2048,
                                           .img_blocks = 2048,
                                           .pages_per_block = 1,
                                           .max_bad = 16,
                                           .main_words = 2048,
                                           .spare_words = 64};

inline const Bytes kBbt0 = {0x42, 0x62, 0x74, 0x30, 0x01};
inline const Bytes k1tbB = {0x31, 0x74, 0x62, 0x42, 0x01};

// `bytes` of 0xFF, the signature and version at `header`, the two bits of each bad block b
// cleared at b / 4 (+ gap from table byte gapFrom on) when that lies inside the page.
inline Bytes Page(u32 bytes, u32 header, bool mirror, const std::vector<u32>& bad,
                  u32 gapFrom = 0xFFFFFFFFu, u32 gap = 0) {
  Bytes p(bytes, 0xFF);
  const Bytes& sig = mirror ? k1tbB : kBbt0;
  std::copy(sig.begin(), sig.end(), p.begin() + header);
  for (u32 b : bad) {
    const u32 at = b / 4 + (b / 4 >= gapFrom ? gap : 0);
    if (at < bytes) p[at] &= static_cast<u8>(~(3u << (2 * (b % 4))));
  }
  return p;
}

// The table area's image blocks [start, end] of `map` that stay on their own number although
// that block is in `bad` or holds a table copy (the image blocks `copies`) get no block.
inline void Unplace(std::vector<u32>& map, const std::vector<u32>& bad, u32 start, u32 end,
                    const std::vector<u32>& copies) {
  for (u32 l = start; l <= end && l < map.size(); ++l) {
    if (map[l] != l || std::count(copies.begin(), copies.end(), l)) continue;
    bool clash = std::count(bad.begin(), bad.end(), l) != 0;
    for (u32 c : copies) clash = clash || map[c] == l;
    if (clash) map[l] = imxcases::kNone;
  }
}

// Event-log lines that contain `needle`.
inline int LogCount(const bbmtest::SchemeHarness& h, const std::string& needle) {
  int n = 0;
  for (const std::string& line : const_cast<bbmtest::SchemeHarness&>(h).host().log())
    if (line.find(needle) != std::string::npos) ++n;
  return n;
}

// PageDataGet of page 0 of image block `blk` asked directly: socket `socket`'s page, `bytes`
// bytes (the scheme's per-socket table page).
inline Bytes TablePage(bbmtest::SchemeHarness& h, u32 blk, u32 bytes, u32 socket = 0) {
  u8* data[4] = {};
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  ImagePageInfo info = h.Window();
  h.scheme().PageDataGet(blk, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  if (!data[socket]) return {};
  return Bytes(data[socket], data[socket] + bytes);
}

inline Bytes Swapped(Bytes p) {
  for (std::size_t i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
  return p;
}

inline Bytes Slice(const Bytes& p, u32 from, u32 n) {
  return Bytes(p.begin() + from, p.begin() + from + n);
}

}  // namespace flashbbt
