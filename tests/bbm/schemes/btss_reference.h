// The block 0 pages of "Skip MPF BTSS" computed from the format alone, for its scheme test and
// its job test: the list page and the status page of a socket, and the check of a programmed
// page (data area, the BCH parity slots of its four chunks by zero syndromes, the free spare
// bytes).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "bbm/ecc/crc16_reference.h"
#include "bbm/ecc/ecc_reference.h"

namespace btss {

using Bytes = std::vector<u8>;

// The CRC of the format, stored low byte first at the end of `d`.
inline void AppendCrc(Bytes& d) {
  const u16 crc = crc_ref::Crc16Msb(d, 0x8005, 0x4F4E);
  d.push_back(static_cast<u8>(crc));
  d.push_back(static_cast<u8>(crc >> 8));
}

// The data area of the list page of a socket with the listed bad blocks `bad`.
template <class List>
Bytes ListData(const List& bad) {
  const u32 c = static_cast<u32>(bad.size());
  Bytes p = {0xBA, 0xDD, 0xB1, 0x0C, static_cast<u8>(c >> 8), static_cast<u8>(c)};
  for (u32 b : bad) p.insert(p.end(), {static_cast<u8>(b >> 8), static_cast<u8>(b)});
  AppendCrc(p);
  p.resize(2048, 0xFF);
  return p;
}

// The data area of the status page of a socket with `count` bad blocks.
inline Bytes StatusData(u32 count) {
  Bytes p = {
      'S', 'T', 'A', 'T', static_cast<u8>(count >> 8), static_cast<u8>(count), 0, 1, 0, 1, 0, 0,
      0,   0,   0,   0};
  p.resize(2020, 0xFF);
  std::fill(p.begin() + 1266, p.begin() + 1270, 0);
  AppendCrc(p);
  p.resize(2048, 0xFF);
  return p;
}

// "" or what is wrong with a programmed block 0 page of 2048 + 64 bytes.
inline std::string PageMismatch(const Bytes& page, const Bytes& data) {
  if (page.size() != 2112) return "page of " + std::to_string(page.size()) + " bytes";
  if (!std::equal(data.begin(), data.end(), page.begin())) return "data area differs";
  const ecc_ref::Field f{13, 0x201B};
  for (u32 i = 0; i < 4; ++i) {
    ecc_ref::Bits word;
    ecc_ref::append_msb_first(word, page.data() + 512 * i, 512);
    ecc_ref::append_msb_first(word, page.data() + 2048 + 4 + 14 * i, 13);
    if (!ecc_ref::syndromes_zero(f, word, 8)) return "chunk " + std::to_string(i) + " parity";
  }
  for (u32 k : {0u, 1u, 2u, 3u, 17u, 31u, 45u, 59u, 60u, 61u, 62u, 63u})
    if (page[2048 + k] != 0xFF) return "spare byte " + std::to_string(k);
  return "";
}

}  // namespace btss
