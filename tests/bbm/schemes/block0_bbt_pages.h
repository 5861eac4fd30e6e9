// The block-0 table pages of "Skip With Block0 BBT", built here from the format: the image page
// with the socket's bad-block count and byte table in its user data (12 metadata bytes, then
// per sector 512 user bytes and 13 parity bytes), each sector's 8-bit BCH parity over GF(2^13)
// by long division from the generator (the textbook code of imx_pages.h).
#pragma once

#include <set>
#include <vector>

#include "hostif/types.h"
#include "imx_pages.h"

namespace block0cases {

using Bytes = std::vector<u8>;

// Page `page` of block 0 for a socket with `bad` on a device of d blocks, main area m bytes.
inline Bytes TablePage(Bytes image, u32 page, u32 d, u32 m, const std::set<u32>& bad) {
  std::vector<u8> table(d, 0xFF);
  for (u32 b : bad) table[b] = 0xA5;
  Bytes user;
  for (u32 j = 0; j < m / 512; ++j)
    user.insert(user.end(), image.begin() + 12 + 525 * j, image.begin() + 12 + 525 * j + 512);
  // The table as one stream after the count: page p's user byte u is stream byte p m + u - 28.
  for (u32 u = 0; u < m; ++u) {
    const u64 at = u64{page} * m + u;
    if (page == 0 && u >= 24 && u < 28) user[u] = static_cast<u8>(bad.size() >> (8 * (u - 24)));
    if (at >= 28 && at - 28 < d) user[u] = table[at - 28];
  }
  for (u32 j = 0; j < m / 512; ++j)
    std::copy(user.begin() + 512 * j, user.begin() + 512 * (j + 1), image.begin() + 12 + 525 * j);
  for (u32 j = 0; j < m / 512; ++j) {
    const Bytes p = j == 0 ? imxpages::Parity(image.data(), 524)
                           : imxpages::Parity(image.data() + 12 + 525 * j, 512);
    std::copy(p.begin(), p.end(), image.begin() + 524 + 525 * j);
  }
  return image;
}

}  // namespace block0cases
