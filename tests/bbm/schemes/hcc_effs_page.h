// The HCC EFFS table page of one socket, built in the test from the format: the checksum by long
// division, the position code as the bit number and its complement of every set bit.
#pragma once

#include <vector>

#include "bbm/ecc/crc_reflected_reference.h"
#include "hostif/types.h"

namespace hcceffs {

inline std::vector<u8> ExpectedTablePage(const std::vector<u32>& bad, u32 pageBytes) {
  std::vector<u8> p(pageBytes, 0xFF);
  const u8 head[] = {0x42, 0x23, 0x1A, 0xBB};
  const u8 tail[] = {0x53, 0x74, 0x98, 0x78};
  for (int i = 0; i < 4; ++i) p[i] = head[i];
  p[8] = static_cast<u8>(bad.size());
  p[9] = static_cast<u8>(bad.size() >> 8);
  for (std::size_t k = 0; k < bad.size() && k < 1019; ++k) {
    p[10 + 2 * k] = static_cast<u8>(bad[k]);
    p[11 + 2 * k] = static_cast<u8>(bad[k] >> 8);
  }
  const u32 crc = crc_ref::Reflected32(&p[8], 2040, 0x00011021u, 1);
  for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<u8>(crc >> (8 * i));
  u32 code = 0;
  for (u32 k = 0; k < 2048 * 8; ++k)
    if ((p[k / 8] >> (k % 8)) & 1) code ^= (k << 16) | (0xFFFFu - k);
  for (int i = 0; i < 4; ++i) p[2052 + i] = static_cast<u8>(code >> (8 * i));
  for (int i = 0; i < 4; ++i) p[2056 + i] = tail[i];
  return p;
}

}  // namespace hcceffs
