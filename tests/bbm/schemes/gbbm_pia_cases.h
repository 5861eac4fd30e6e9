// What the PIA-file and XSR control-page tests share: the five (six) page images of a socket
// written out field by field, their spare values by geometry, and the pages of the UPCB and
// LPCB blocks put together from them, as the format states them.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "bbm/ecc/position_parity.h"
#include "gbbm_cases.h"

namespace piacases {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using gbbmcases::Bytes;
using gbbmcases::Le;
using gbbmcases::Put;

struct Part {
  u32 id, attr, start, length;
};

// The geometries the control pages are checked on: 512-byte pages on an 8-bit bus, 1 KB pages
// (512 words on a 16-bit bus), 2 KB pages on either bus; 64 blocks.
inline const std::vector<Geometry>& PageGeometries() {
  static const std::vector<Geometry> g = {
      {.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 8},
      {.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 8, .bus_width = 16},
      {.dev_blocks = 64,
       .img_blocks = 64,
       .pages_per_block = 4,
       .main_words = 2048,
       .spare_words = 64},
      {.dev_blocks = 64,
       .img_blocks = 64,
       .pages_per_block = 4,
       .main_words = 1024,
       .spare_words = 32,
       .bus_width = 16},
  };
  return g;
}

// fn(g, option) for every page geometry, and on a 16-bit bus for both answers of OptionGet(8)
// (false: the pages are stored with their byte pairs exchanged).
template <class Fn>
void ForEachPageGeometry(const Fn& fn) {
  for (const Geometry& g : PageGeometries())
    for (bool option : {true, false}) {
      if (!option && g.bus_width == 8) continue;
      SCOPED_TRACE(testing::Message()
                   << g.main_words << "x" << int{g.bus_width} << " option " << option);
      fn(g, option);
    }
}

// The format's differences (as the scheme classes state them).
struct Format {
  u32 version;      // partition page bytes 8-11
  bool lpcbSecond;  // the LPCB header names the second LPCB block
  bool xsr;         // large pages: the XSR code and the empty BMP sectors
};
constexpr Format kPia{0x00011000, false, false};
constexpr Format kXsr{0x00010000, true, true};

// A socket's control blocks and map entries.
struct Socket {
  std::array<u32, 6> control;                   // logical U .. U + 5
  std::vector<std::pair<u32, u32>> ubmp, lbmp;  // (bad block, replacement)
};

struct Images {
  Bytes upcb, part, lpcb, ubmp, lbmp, empty;
};

// The Hamming code of a 512-byte block as EccGen3 leaves it (not inverted): the parities.
inline Bytes PlainCode(const u8* d) {
  return ecc_ref::hamming512_bytes(ecc_ref::hamming_parities(d, 512));
}

inline void SmallSpare(Bytes& p, u32 main, std::optional<u32> number) {
  const Bytes c = PlainCode(p.data());
  const Bytes group = {0xFE, 0xFF, 0xFF, c[0], c[1], c[2], 0x00, 0x00};
  std::size_t at = main;
  if (number) {
    Put(p, at, Le(*number, 3));
    at += 3;
  }
  Put(p, at, group);
}

inline void LargeSpare(Bytes& p, const Format& f, u32 wordBytes) {
  Put(p, 2048, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF});
  Bytes g(4, 0xFF);
  if (f.xsr) {
    XsrEcc512(p.data(), g.data(), wordBytes);
    g[3] = 0xFF;
  } else {
    Bytes c = PlainCode(p.data());
    u32 ones = 0;
    for (u32 i = 0; i < 512; ++i) ones += static_cast<u32>(std::popcount(p[i]));
    g = {static_cast<u8>(~c[0]), static_cast<u8>(~c[1]), static_cast<u8>(~c[2]),
         static_cast<u8>(ones % 2 ? 0xA0 : 0xF0)};
  }
  Put(p, 2056, g);
}

inline Images Expected(const Geometry& g, const Format& f, const Socket& s,
                       const std::vector<Part>& parts, u32 rbaStart, bool option = true) {
  const u32 main = g.main_words * g.word_bytes();
  Images m;
  for (Bytes* b : {&m.upcb, &m.part, &m.lpcb, &m.ubmp, &m.lbmp, &m.empty})
    b->assign(g.page_bytes(), 0xFF);
  gbbmcases::PutPcb(m.upcb, "ULOCKPCH", s.control[3]);
  gbbmcases::PutPcb(m.lpcb, "LOCKPCHD", f.lpcbSecond ? s.control[5] : s.control[4]);
  Put(m.part, 0, Bytes{'X', 'S', 'R', 'P', 'A', 'R', 'T', 'I'});
  Put(m.part, 8, Le(f.version, 4));
  Put(m.part, 12, Le(static_cast<u32>(parts.size()), 4));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Put(m.part, 16 + 16 * i, Le(parts[i].id, 4));
    Put(m.part, 20 + 16 * i, Le(parts[i].attr, 4));
    Put(m.part, 24 + 16 * i, Le(parts[i].start, 4));
    Put(m.part, 28 + 16 * i, Le(parts[i].length, 4));
  }
  gbbmcases::PutMap(m.ubmp, 0, s.ubmp, rbaStart);
  gbbmcases::PutMap(m.lbmp, 0, s.lbmp, rbaStart);
  gbbmcases::PutMap(m.empty, 0, {}, rbaStart);
  if (g.main_words == 512 && g.bus_width == 8) {
    const u32 ppb = g.pages_per_block;
    SmallSpare(m.upcb, main, rbaStart * ppb);
    SmallSpare(m.lpcb, main, (g.dev_blocks - 1) * ppb);
    SmallSpare(m.ubmp, main, rbaStart * ppb + 2);
    SmallSpare(m.lbmp, main, std::nullopt);
    SmallSpare(m.empty, main, std::nullopt);
  } else if (g.main_words == 512) {
    for (Bytes* b : {&m.upcb, &m.part, &m.lpcb, &m.ubmp, &m.lbmp, &m.empty}) {
      (*b)[main + 5] = 0xFE;
      (*b)[main + 21] = 0xFE;
    }
  } else {
    for (Bytes* b : {&m.upcb, &m.part, &m.lpcb, &m.ubmp, &m.lbmp, &m.empty})
      LargeSpare(*b, f, g.word_bytes());
  }
  if (!option && g.bus_width == 16)
    for (Bytes* b : {&m.upcb, &m.part, &m.lpcb, &m.ubmp, &m.lbmp, &m.empty})
      *b = gbbmcases::Swapped(*b);
  return m;
}

// A large page from four sectors and four spare chunks (null: 0xFF).
inline Bytes Large(const Geometry& g, std::array<const Bytes*, 4> sectors,
                   std::array<const Bytes*, 4> chunks) {
  Bytes p(g.page_bytes(), 0xFF);
  for (u32 i = 0; i < 4; ++i) {
    if (sectors[i]) std::copy_n(sectors[i]->begin(), 512, p.begin() + 512 * i);
    if (chunks[i]) std::copy_n(chunks[i]->begin() + 2048, 16, p.begin() + 2048 + 16 * i);
  }
  return p;
}

// The pages of the UPCB block (upcb true) or the LPCB block, page by page.
inline std::vector<Bytes> BlockPages(const Geometry& g, const Format& f, const Images& m,
                                     bool upcb) {
  const Bytes blank(g.page_bytes(), 0xFF);
  std::vector<Bytes> out;
  for (u32 page = 0; page < g.pages_per_block; ++page) {
    if (g.main_words == 512 && g.bus_width == 8) {
      out.push_back(upcb ? (page < 2   ? m.upcb
                            : page < 4 ? blank
                                       : m.ubmp)
                         : (page < 2   ? m.lpcb
                            : page < 4 ? m.part
                                       : m.lbmp));
    } else if (g.main_words == 512) {
      auto doubled = [](Bytes v) {
        std::copy(v.begin(), v.begin() + 512, v.begin() + 512);
        return v;
      };
      if (page >= 4)
        out.push_back(blank);
      else if (upcb)
        out.push_back(page == 0 ? doubled(m.upcb) : page == 1 ? blank : doubled(m.ubmp));
      else
        out.push_back(page == 0 ? doubled(m.lpcb) : page == 1 ? doubled(m.part) : doubled(m.lbmp));
    } else {
      const Bytes& pcb = upcb ? m.upcb : m.lpcb;
      const Bytes* second = upcb ? nullptr : &m.part;
      const Bytes& bmp = upcb ? m.ubmp : m.lbmp;
      Bytes header(g.page_bytes(), 0xFF);
      std::copy_n(bmp.begin(), 4, header.begin());
      const Bytes* tail = f.xsr ? &m.empty : &header;
      const Bytes* tailChunk = f.xsr ? &m.empty : &bmp;
      if (page == 0)
        out.push_back(Large(g, {&pcb, &pcb, second, second}, {&pcb, &pcb, second, second}));
      else if (page == 1)
        out.push_back(Large(g, {&bmp, &bmp, tail, tail}, {&bmp, &bmp, tailChunk, tailChunk}));
      else
        out.push_back(blank);
    }
  }
  return out;
}

// Every page of the six control blocks of each socket, as programmed.
inline void ExpectControlBlocks(const bbmtest::Devices& dev, const Geometry& g, const Format& f,
                                const std::array<Socket, 4>& sockets,
                                const std::vector<Part>& parts, u32 rbaStart, bool option = true) {
  const Bytes blank(g.page_bytes(), 0xFF);
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(testing::Message() << "socket " << s);
    const Images m = Expected(g, f, sockets[s], parts, rbaStart, option);
    const auto upcb = BlockPages(g, f, m, true), lpcb = BlockPages(g, f, m, false);
    for (u32 page = 0; page < g.pages_per_block; ++page) {
      SCOPED_TRACE(testing::Message() << "page " << page);
      for (u32 k : {0u, 1u, 3u, 5u}) EXPECT_EQ(dev[s].at({sockets[s].control[k], page}), blank);
      EXPECT_EQ(dev[s].at({sockets[s].control[2], page}), upcb[page]);
      EXPECT_EQ(dev[s].at({sockets[s].control[4], page}), lpcb[page]);
    }
  }
}

}  // namespace piacases
