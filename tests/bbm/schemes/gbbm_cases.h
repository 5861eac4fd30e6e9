// What the GBBM scheme tests share: the area parameters, and the control pages written out
// field by field as the formats state them, with their Hamming codes from the parity definition.
#pragma once

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "support/bbm/scheme_harness.h"

namespace gbbmcases {

using Bytes = std::vector<u8>;
using bbmtest::SchemeHarness;

struct Areas {
  u32 uba;
  u32 unlocked;
  u32 rbaStart;
  u32 rbaAmount;
};

inline void SetAreas(SchemeHarness& h, const Areas& a) {
  h.host().set_param("UBA area: Start block", a.uba);
  h.host().set_param("Unlocked area: Start block", a.unlocked);
  h.host().set_param("RBA area: Start block", a.rbaStart);
  h.host().set_param("RBA area: Number of blocks", a.rbaAmount);
  h.host().set_param("OS: Start block", 0);
  h.host().set_param("OS: Number of blocks", 1);
}

// The complemented 3-byte Hamming code of 512 bytes (erased data gives FF FF FF).
inline Bytes Code(const u8* d) {
  Bytes b = ecc_ref::hamming512_bytes(ecc_ref::hamming_parities(d, 512));
  for (u8& x : b) x = static_cast<u8>(~x);
  return b;
}

inline void Put(Bytes& page, std::size_t at, const Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(), page.begin() + static_cast<std::ptrdiff_t>(at));
}
inline Bytes Le(u32 v, u32 n) {
  Bytes b;
  for (u32 i = 0; i < n; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
  return b;
}

// A PCB page's main area: signature, 01 00, the block (16 bits little-endian), eight 00.
inline void PutPcb(Bytes& page, const std::string& sig, u32 block) {
  Put(page, 0, Bytes(sig.begin(), sig.end()));
  Put(page, 8, {0x01, 0x00});
  Put(page, 10, Le(block, 2));
  Put(page, 12, Bytes(8, 0x00));
}

// A map part at byte `at`: FE FC 01 00, then (block, replacement - RBA start) pairs.
inline void PutMap(Bytes& page, std::size_t at, const std::vector<std::pair<u32, u32>>& entries,
                   u32 rbaStart) {
  Put(page, at, {0xFE, 0xFC, 0x01, 0x00});
  for (std::size_t j = 0; j < entries.size(); ++j) {
    Put(page, at + 4 + 4 * j, Le(entries[j].first, 2));
    Put(page, at + 6 + 4 * j, Le(entries[j].second - rbaStart, 2));
  }
}

// Small-page spare values after `mainBytes`: the page number when given (3 bytes), FE FF FF, the
// code of the main area's first 512 bytes, 00 00.
inline void PutSmallSpare(Bytes& page, std::size_t mainBytes, std::optional<u32> number) {
  std::size_t at = mainBytes;
  if (number) {
    Put(page, at, Le(*number, 3));
    at += 3;
  }
  Put(page, at, {0xFE, 0xFF, 0xFF});
  Put(page, at + 3, Code(page.data()));
  Put(page, at + 6, {0x00, 0x00});
}

// Large-page spare values: FF FF FF FF FF FE FF FF.
inline void PutLargeSpare(Bytes& page, std::size_t mainBytes) { page[mainBytes + 5] = 0xFE; }

// The bytes of every 16-bit word exchanged.
inline Bytes Swapped(Bytes b) {
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

// Half h of a large page (2048 + 64 bytes): both sectors the 512 bytes at `part`, both groups the
// 16 bytes at `group`.
inline void PutHalf(Bytes& page, u32 half, const u8* part, const u8* group) {
  for (u32 i = 0; i < 2; ++i) {
    std::copy(part, part + 512, page.begin() + 512 * (2 * half + i));
    std::copy(group, group + 16, page.begin() + 2048 + 16 * (2 * half + i));
  }
}

// ---- the GBBM2 layout's cases ---------------------------------------------------------------

namespace gbbm2 {

using bbmtest::Geometry;
using bbmtest::SocketLists;

// 64 blocks of 8 small pages; UBA from 2, unlocked area from 20, RBA 52..63: U = 50.
const Geometry kSmall{.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 8, .max_bad = 4};
const gbbmcases::Areas kAreas{2, 20, 52, 12};
constexpr u32 kU = 50;

// Bad blocks of the locked area (below 20), the unlocked area and the RBA.
const SocketLists kBad = {{{5, 30, 52}, {25, 63}, {3, 4}, {10, 21, 54, 62}}};
// Per socket: image blocks moved to replacements, the three PCB blocks, and the map entries.
struct Expect {
  std::vector<std::pair<u32, u32>> moved;  // (image block, replacement)
  u32 upcb1, upcb2, lpcb;
  std::vector<std::pair<u32, u32>> ubmp, lbmp;  // (bad block, replacement)
};
const Expect kExpect[4] = {
    // The first RBA block is bad: the UPCBs move up one; 5 takes the top, 30 the bottom.
    {{{3, 62}, {28, 55}}, 53, 54, 63, {{30, 55}}, {{5, 62}}},
    // The last block is bad: the LPCB moves down one.
    {{{23, 54}}, 52, 53, 62, {{25, 54}}, {}},
    {{{1, 62}, {2, 61}}, 52, 53, 63, {}, {{3, 62}, {4, 61}}},
    // Replacements step over the bad RBA blocks 62 and 54.
    {{{8, 61}, {19, 55}}, 52, 53, 63, {{21, 55}}, {{10, 61}}},
};

inline std::vector<u32> Map(const Expect& e) {
  std::vector<u32> m(kU);
  std::iota(m.begin(), m.end(), 2u);
  for (auto [blk, repl] : e.moved) m[blk] = repl;
  m.insert(m.end(), {e.upcb1, e.upcb2, e.lpcb});
  return m;
}

// The four control pages of one socket as the format states them.
struct Pages {
  Bytes upcb, lpcb, ubmp, lbmp;
};
inline Pages SmallPages(const Expect& e, u32 page_bytes, u32 main_bytes, bool spare) {
  Pages p{Bytes(page_bytes, 0xFF), Bytes(page_bytes, 0xFF), Bytes(page_bytes, 0xFF),
          Bytes(page_bytes, 0xFF)};
  gbbmcases::PutPcb(p.upcb, "ULOCKPCH", e.upcb2);
  gbbmcases::PutPcb(p.lpcb, "LOCKPCHD", e.lpcb);
  gbbmcases::PutMap(p.ubmp, 0, e.ubmp, kAreas.rbaStart);
  gbbmcases::PutMap(p.lbmp, 0, e.lbmp, kAreas.rbaStart);
  if (spare) {
    gbbmcases::PutSmallSpare(p.upcb, main_bytes, 52 * 8);
    gbbmcases::PutSmallSpare(p.lpcb, main_bytes, 63 * 8);
    gbbmcases::PutSmallSpare(p.ubmp, main_bytes, 52 * 8 + 2);
    gbbmcases::PutSmallSpare(p.lbmp, main_bytes, std::nullopt);
  }
  return p;
}

// The control pages of a large page (1024 words of 16 bits and 64 spare bytes) with their spare
// values, in the host's lane order (OptionGet(8) false: the bytes of each word exchanged).
inline Pages LargePages(const Expect& e, bool option) {
  Pages p = SmallPages(e, 2112, 2048, false);
  for (Bytes* b : {&p.upcb, &p.lpcb, &p.ubmp, &p.lbmp}) {
    PutLargeSpare(*b, 2048);
    if (!option) *b = Swapped(*b);
  }
  return p;
}

// Large page 1 of a PCB block: the map in half 0, its header at the start of sectors 2 and 3,
// its spare group in all four groups.
inline Bytes MapPage(const Bytes& map) {
  const Bytes blank(2112, 0xFF);
  Bytes v = blank;
  PutHalf(v, 0, map.data(), map.data() + 2048);
  PutHalf(v, 1, blank.data(), map.data() + 2048);
  std::copy(map.begin(), map.begin() + 4, v.begin() + 1024);
  std::copy(map.begin(), map.begin() + 4, v.begin() + 1536);
  return v;
}

// 1024 words of 16 bits: a 2048-byte main area composed of two halves.
const Geometry kLarge{.dev_blocks = 64,
                      .img_blocks = 64,
                      .pages_per_block = 4,
                      .main_words = 1024,
                      .spare_words = 32,
                      .bus_width = 16};

}  // namespace gbbm2

}  // namespace gbbmcases
