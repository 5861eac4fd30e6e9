// Shared by the tests of the sixteen-partition schemes with the two-copy BCH-coded table: the
// partition keys, the maps and selection they must give, and the table pages built here from
// the format (header, bitmap, the 18-bit BCH parity by long division from the generator).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "partition_cases.h"

namespace sgv2cases {

using Bytes = std::vector<u8>;
using partcases::kNone;
using partcases::Part;

// A device of d blocks with pages of 2048 + 64 bytes (or 1024 + 32 words on a 16-bit bus).
inline bbmtest::Geometry Geo(u32 d, u32 pages = 4, u32 reserve = 8, u8 bus = 8) {
  return {.dev_blocks = d,
          .img_blocks = d,
          .pages_per_block = pages,
          .max_bad = reserve,
          .main_words = bus == 8 ? 2048u : 1024u,
          .spare_words = bus == 8 ? 64u : 32u,
          .bus_width = bus};
}

// The sixteen partitions' four keys: `parts`, then unused entries; Attribute n + 7 for entry n
// (from 1) except `no_attribute`.
inline void SetKeys(bbmtest::SchemeHarness& h, const std::vector<Part>& parts,
                    u32 no_attribute = 0) {
  partcases::SetParts(h, parts, 16);
  for (u32 n = 1; n <= 16; ++n)
    if (n != no_attribute)
      h.host().set_param("QMP Partition " + std::to_string(n) + " Attribute", n + 7);
}

// Per socket: the partition walks, then logical D - 1 and D - 2 on the highest and the next
// lower good block.
inline std::vector<u32> Map(u32 d, const std::vector<Part>& parts, const std::vector<u32>& bad) {
  std::vector<u32> map = partcases::ExpectedMap(d, parts, bad);
  const std::set<u32> is_bad(bad.begin(), bad.end());
  u32 b = d;
  for (u32 k = d; k-- > d - 2;) {
    do --b;
    while (is_bad.count(b));
    map[k] = b;
  }
  return map;
}

inline bbmtest::SocketLists Maps(u32 d, const std::vector<Part>& parts,
                                 const bbmtest::SocketLists& bad) {
  bbmtest::SocketLists m;
  for (u32 s = 0; s < 4; ++s) m[s] = Map(d, parts, bad[s]);
  return m;
}

// The 32 parity bytes of a 1024-byte sector: x^252 m(x) mod g(x), each byte from bit 0 with
// the first bit the highest power, parity bit q (x^(251 - q)) in bit q mod 8 of byte q / 8.
inline Bytes Parity(const u8* sector) {
  static const ecc_ref::Poly g = ecc_ref::bch_generator(ecc_ref::Field{14, 0x402B}, 18);
  ecc_ref::Bits msg;
  ecc_ref::append_lsb_first(msg, sector, 1024);
  ecc_ref::Bits parity = ecc_ref::high_first(ecc_ref::remainder(msg, g));
  parity.resize(256, 0);  // the last byte's upper four bits
  return ecc_ref::pack_lsb_first(parity);
}

// A 2048-byte page image as the device gets it: sector, parity, sector, parity (2112 bytes).
inline Bytes Coded(const Bytes& image) {
  Bytes page;
  for (u32 c = 0; c < 2; ++c) {
    page.insert(page.end(), image.begin() + 1024 * c, image.begin() + 1024 * (c + 1));
    const Bytes p = Parity(image.data() + 1024 * c);
    page.insert(page.end(), p.begin(), p.end());
  }
  return page;
}

inline void Put32(Bytes& p, u32 at, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[at + i] = static_cast<u8>(v >> (8 * i));
}

// The header page of copy `copy` (2048 bytes as built).
inline Bytes Header(u32 copy, u32 d, u32 count) {
  Bytes p(2048, 0xFF);
  std::fill(p.begin(), p.begin() + 64, 0x00);
  p[0] = 0x42;
  p[1] = 0x42;
  p[2] = 0x54;
  Put32(p, 8, copy);
  Put32(p, 12, d / 4);
  Put32(p, 16, count);
  return p;
}

// The bitmap page (2048 bytes as built): block b in byte b / 4, bits 2 (b mod 4) and up, 00 bad.
inline Bytes Bitmap(const std::vector<u32>& bad) {
  Bytes p(2048, 0xFF);
  for (u32 b : bad) p[b / 4] = static_cast<u8>(p[b / 4] & ~(3u << (2 * (b % 4))));
  return p;
}

// The pages of the copies on a device; what the read-back scan reads.
inline void PutTables(bbmtest::DeviceImage& dev, u32 d, const std::vector<u32>& bad, u32 t0,
                      u32 t1) {
  const u32 n = static_cast<u32>(bad.size());
  dev[{t0, 0}] = Coded(Header(0, d, n));
  dev[{t0, 1}] = Coded(Bitmap(bad));
  dev[{t1, 0}] = Coded(Header(1, d, n));
  dev[{t1, 1}] = Coded(Bitmap(bad));
}

// The whole family's behaviour; `table_pages` pages of each table block carry the table (0:
// none are written and the factory marks are read).
void ExpectPartitionMaps(u32 id);
void ExpectSelection(u32 id, bool writes_tables);
void ExpectTablePages(u32 id, u32 table_pages);
void ExpectReadBack(u32 id);
void ExpectRefusals(u32 id, bool writes_tables);

}  // namespace sgv2cases
