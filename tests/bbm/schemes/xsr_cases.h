// What the XSR tests share: the area and partition keys, and the five control pages and the
// pages served from the control blocks written out field by field as the format states them,
// with their Hamming codes from the parity definitions.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "bbm/ecc/genm_reference.h"
#include "gbbm_cases.h"

namespace xsrcases {

using gbbmcases::Bytes;
using Rows = std::vector<std::pair<u32, u32>>;

struct Partition {
  u32 id, attribute, start, length;
};

// Per socket: the three control blocks and the map rows (bad block, replacement).
struct Socket {
  u32 ulock, next, lock;
  Rows ubmp, lbmp;
};

// The page geometry and areas the pages depend on.
struct Format {
  u32 mainBytes, spareBytes;
  u32 words;  // main-area words: 512 or 1024
  u32 width;  // bus width: 8 or 16
  u32 pagesPerBlock, devBlocks;
  gbbmcases::Areas areas;
};

// The five control pages of one socket as the buffers hold them (spare values and lane order
// included).
struct Pages {
  Bytes ulock, parti, lock, ubmp, lbmp;
};

// The plain (not complemented) Hamming code of 512 bytes.
inline Bytes PlainCode(const u8* d) {
  return ecc_ref::hamming512_bytes(ecc_ref::hamming_parities(d, 512));
}

inline Pages ControlPages(const Format& f, const Socket& s, const std::vector<Partition>& parts) {
  const u32 n = f.mainBytes + f.spareBytes;
  Pages p{Bytes(n, 0xFF), Bytes(n, 0xFF), Bytes(n, 0xFF), Bytes(n, 0xFF), Bytes(n, 0xFF)};
  gbbmcases::PutPcb(p.ulock, "ULOCKPCH", s.next);
  gbbmcases::PutPcb(p.lock, "LOCKPCHD", s.lock);
  gbbmcases::PutMap(p.ubmp, 0, s.ubmp, f.areas.rbaStart);
  gbbmcases::PutMap(p.lbmp, 0, s.lbmp, f.areas.rbaStart);
  p.lbmp[2] = 0x00;
  std::fill(p.parti.begin(), p.parti.begin() + f.mainBytes, 0x00);
  gbbmcases::Put(p.parti, 0, {'P', 'A', 'R', 'T', 'I', 0, 0, 0, 0x00, 0x10, 0x01, 0x00});
  gbbmcases::Put(p.parti, 12, gbbmcases::Le(static_cast<u32>(parts.size()), 4));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Partition& e = parts[i];
    u32 at = static_cast<u32>(16 + 16 * i);
    for (u32 v : {e.id, e.attribute, e.start, e.length}) {
      gbbmcases::Put(p.parti, at, gbbmcases::Le(v, 4));
      at += 4;
    }
  }
  const u32 m = f.mainBytes;
  if (f.words == 512 && f.width == 8) {
    auto numbered = [&](Bytes& b, u32 number) {
      gbbmcases::Put(b, m, gbbmcases::Le(number, 3));
      gbbmcases::Put(b, m + 3, {0xFE, 0xFF, 0xFF});
      gbbmcases::Put(b, m + 6, PlainCode(b.data()));
      gbbmcases::Put(b, m + 9, {0x00, 0x00});
    };
    numbered(p.ulock, f.areas.rbaStart * f.pagesPerBlock);
    numbered(p.lock, (f.devBlocks - 1) * f.pagesPerBlock);
    numbered(p.ubmp, f.areas.rbaStart * f.pagesPerBlock + 2);
    gbbmcases::Put(p.lbmp, m, {0xFE, 0xFF, 0xFF});
    gbbmcases::Put(p.lbmp, m + 3, PlainCode(p.lbmp.data()));
    gbbmcases::Put(p.lbmp, m + 6, {0x00, 0x00});
    return p;
  }
  for (Bytes* b : {&p.ulock, &p.parti, &p.lock, &p.ubmp, &p.lbmp}) {
    if (f.words == 512) {
      (*b)[m + 5] = 0xFE;
      (*b)[m + 21] = 0xFE;
    } else {
      gbbmcases::PutLargeSpare(*b, m);
    }
    if (f.width == 16) *b = gbbmcases::Swapped(*b);
  }
  return p;
}

// A 512-word x16 page doubled: its first 512 bytes again at bytes 512 to 1023.
inline Bytes Doubled(Bytes b) {
  std::copy(b.begin(), b.begin() + 512, b.begin() + 512);
  return b;
}

// A 1024-word page with each sector's code at bytes 8 to 11 of its segment: e1, e0, the
// segment's byte 11, e2.
inline Bytes Coded(Bytes v) {
  for (u32 c = 0; c < 4; ++c) {
    const Bytes e = ecc_ref::genm_code(v.data() + 512 * c);
    u8* seg = v.data() + 2048 + 16 * c;
    seg[8] = e[1];
    seg[9] = e[0];
    seg[10] = seg[11];
    seg[11] = e[2];
  }
  return v;
}

// Pages 0 and 1 of the ULOCKPCH (k = 0) and LOCKPCHD (k = 2) blocks on 1024-word pages.
inline Bytes LargeServed(const Pages& p, u32 k, u32 page) {
  if (page == 1) return Coded(gbbmcases::gbbm2::MapPage(k == 0 ? p.ubmp : p.lbmp));
  Bytes v(2112, 0xFF);
  const Bytes& head = k == 0 ? p.ulock : p.lock;
  gbbmcases::PutHalf(v, 0, head.data(), head.data() + 2048);
  if (k == 2) {
    gbbmcases::PutHalf(v, 1, p.parti.data(), p.parti.data() + 2048);
  } else {
    Bytes marker(512, 0xFF), segment(16, 0xFF);
    gbbmcases::Put(marker, 4, {0x01, 0xF8, 0x00, 0x00});
    segment[4] = 0xFE;
    gbbmcases::PutHalf(v, 1, marker.data(), segment.data());
  }
  return Coded(v);
}

}  // namespace xsrcases
