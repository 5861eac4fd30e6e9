// The pages of the two-block "Bbt0"/"1tbB" tables as the format gives them, computed here
// independently of the schemes: the bitmap block by block, the STM header field by field, the
// BCH-18 parity by long division over the generator built from its minimal polynomials; and the
// partition parameters of the family.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "support/bbm/scheme_harness.h"

namespace bbtcases {

using Bytes = std::vector<u8>;
constexpr u32 kNone = 0xFFFFFFFFu;

struct Part {
  u32 start, end, length;
};

// Whether the event log holds `line`.
inline bool Logged(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

// "QMP Partition %d Start/End/Length/Attribute" for partitions 1 .. count; the ones past
// `parts` are not used.
inline void SetParts(bbmtest::SchemeHarness& h, const std::vector<Part>& parts, u32 count = 16) {
  for (u32 i = 0; i < count; ++i) {
    const Part p = i < parts.size() ? parts[i] : Part{kNone, kNone, 0};
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    h.host().set_param(n + "Start", p.start);
    h.host().set_param(n + "End", p.end);
    h.host().set_param(n + "Length", p.length);
    h.host().set_param(n + "Attribute", 7);
  }
}

// Per socket, every logical block's physical block by the window walk, counted one block at a
// time: inside each window its blocks from Start on, passing over the socket's bad blocks (the
// last ones past End); every other block 0xFFFFFFFF.
inline bbmtest::SocketLists WalkedMaps(u32 dev, const std::vector<Part>& parts,
                                       const bbmtest::SocketLists& bad) {
  bbmtest::SocketLists maps;
  for (u32 s = 0; s < 4; ++s) {
    const std::set<u32> b(bad[s].begin(), bad[s].end());
    maps[s].assign(dev, kNone);
    for (const Part& w : parts) {
      if (w.start == kNone) continue;
      u32 p = w.start;
      for (u32 k = w.start; k <= w.end; ++k, ++p) {
        while (b.count(p)) ++p;
        maps[s][k] = p;
      }
    }
  }
  return maps;
}

// The highest good block at or below `top`, skipping `skip` good ones.
inline u32 TopGood(const std::vector<u32>& bad, u32 top, u32 skip) {
  const std::set<u32> b(bad.begin(), bad.end());
  for (u32 p = top + 1; p-- > 0;)
    if (!b.count(p) && skip-- == 0) return p;
  return kNone;
}

// The bitmap of `bytes` bytes: two bits per block, 00 for each bad one.
inline Bytes Bitmap(u32 bytes, const std::vector<u32>& bad) {
  Bytes m(bytes, 0xFF);
  for (u32 b : bad)
    if (b / 4 < bytes) m[b / 4] = static_cast<u8>(m[b / 4] & ~(3u << (2 * (b % 4))));
  return m;
}

// The STM header of `page_bytes` bytes before its code.
inline Bytes StmHeader(const char* sig, const char* tool, u32 page_bytes) {
  Bytes h(page_bytes, 0xFF);
  std::fill_n(h.begin(), 84, u8{0});
  std::memcpy(h.data(), sig, 4);
  h[4] = 1;
  std::fill_n(h.begin() + 8, 8, u8{0x10});
  std::fill_n(h.begin() + 16, 4, u8{0x20});
  std::memcpy(h.data() + 20, tool, 22);
  return h;
}

// The BCH-18 parity of a 1024-byte sector: x^252 m(x) mod g(x), each byte from bit 0, the
// first bit the highest power; parity bit k (x^(251 - k)) in bit k mod 8 of byte k / 8.
inline Bytes Bch18Parity(const u8* sector) {
  static const ecc_ref::Field f{14, 0x402B};
  static const ecc_ref::Poly g = ecc_ref::bch_generator(f, 18);
  ecc_ref::Bits msg;
  ecc_ref::append_lsb_first(msg, sector, 1024);
  ecc_ref::Bits bits = ecc_ref::high_first(ecc_ref::remainder(msg, g));
  bits.resize(256, 0);
  return ecc_ref::pack_lsb_first(bits);
}

// A page whose first 2048 bytes become the two-sector layout: sector 0, its parity, sector 1
// (bytes 1024 .. 2047), its parity; bytes from 2112 on kept.
inline Bytes TwoSector(Bytes page) {
  const Bytes a = Bch18Parity(page.data());
  const Bytes b = Bch18Parity(page.data() + 1024);
  Bytes out = page;
  std::copy_n(page.begin() + 1024, 1024, out.begin() + 1056);
  std::copy(a.begin(), a.end(), out.begin() + 1024);
  std::copy(b.begin(), b.end(), out.begin() + 2080);
  return out;
}

// A table search of its own on devices holding `pages`, as a power-up starts it (the found
// tables of the last power-up forgotten, the search state reset).
inline std::vector<bbmtest::TableRead> Rescan(bbmtest::SchemeHarness& h,
                                              const bbmtest::Devices& pages) {
  h.scheme().NewDevicesNotify();
  h.scheme().BB_InitialHandleBBMark();
  return h.TableScan(pages);
}

// The table pages of a device holding `pages` (its programmed pages): the pages of device
// block `blk`, all `ppb` of them, erased where nothing was written.
inline std::vector<Bytes> BlockPages(const bbmtest::DeviceImage& dev, u32 blk, u32 ppb,
                                     u32 page_bytes) {
  std::vector<Bytes> out;
  for (u32 p = 0; p < ppb; ++p) {
    const auto it = dev.find({blk, p});
    out.push_back(it == dev.end() ? Bytes(page_bytes, 0xFF) : it->second);
  }
  return out;
}

}  // namespace bbtcases
