// The Pantech system block as the format gives it: the 16384-byte system parameter area (fixed
// fields, the version strings, each partition's list of the bad blocks met, as sector numbers)
// and its eight 2112-byte pages of four 528-byte units (the 520 bytes group-reversed, then the
// GF(2^10) Reed-Solomon parity).
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "bbm/ecc/pantech_rs.h"

namespace pantech_cases {

using Bytes = std::vector<u8>;

inline Bytes Le(u32 v) { return {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)}; }

// The system parameter area from the format: fixed fields, the lists of `lists`.
inline Bytes SysParam(const std::array<std::vector<u32>, 3>& lists) {
  Bytes p(16384, 0xFF);
  const char ver[] = "OKNFS_SYS_FAT_100S";
  std::memcpy(p.data(), ver, 19);
  std::memcpy(p.data() + 15872, ver, 19);
  const auto put = [&](u32 at, u32 v) {
    const Bytes b = Le(v);
    std::copy(b.begin(), b.end(), p.begin() + at);
  };
  put(512, 3), put(516, 13), put(520, 11);
  put(528, 0x00010001), put(532, 16), put(536, 6128);
  put(692, 0x00010001), put(696, 6144), put(700, 10240);
  put(856, 0x00010001), put(860, 16384), put(864, 16384);
  for (u32 d = 0; d < 3; ++d) {
    std::memcpy(p.data() + 2560 + 2048 * d, "OKNFS1S0", 8);
    put(2568 + 2048 * d, static_cast<u32>(lists[d].size()));
    for (u32 k = 0; k < lists[d].size(); ++k) put(2572 + 2048 * d + 4 * k, lists[d][k] * 16);
    std::memcpy(p.data() + 4600 + 2048 * d, "OKNFS1S0", 8);
  }
  return p;
}

// System block page k from the parameter area.
inline Bytes SysPage(const Bytes& param, u32 k) {
  Bytes page;
  for (u32 j = 0; j < 4; ++j) {
    Bytes unit(param.begin() + 2048 * k + 512 * j, param.begin() + 2048 * k + 512 * j + 512);
    unit.resize(520, 0xFF);
    if (k < 2 && j == 0) std::copy_n(param.begin() + 2048 * k + 2000, 4, unit.begin() + 512);
    if (k < 2 && j == 3) std::fill_n(unit.begin() + 464, 4, 0xFF);
    Bytes sector(528);
    for (u32 i = 0; i < 520; ++i) sector[i] = unit[(i & ~3u) + 3 - (i & 3u)];
    ecc::PantechUnitParity(sector.data(), sector.data() + 520);
    page.insert(page.end(), sector.begin(), sector.end());
  }
  return page;
}

}  // namespace pantech_cases
