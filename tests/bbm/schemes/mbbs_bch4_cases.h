// The multi bad-block scheme's table page as the device holds it, from the format: two bits per
// block (00 bad), four 512-byte chunks each followed by its 8-byte BCH code (by long division),
// then spare bytes 32-63 with the signature at 56 and the version at 60.
#pragma once

#include <cstring>
#include <vector>

#include "bbm/ecc/ecc_reference.h"

namespace mbbs_bch4_cases {

// `copy` 0 is the primary table ("Bbt0"), 1 the mirror ("1tbB").
inline std::vector<u8> TablePage(const std::vector<u32>& bad, u32 copy, u8 version) {
  std::vector<u8> data(2048, 0xFF);
  for (u32 b : bad) data[b / 4] &= static_cast<u8>(~(3u << (2 * (b % 4))));
  // x^13 + x^11 + x^10 + x^9 + x^7 + x^4 + 1, correcting 4 bits.
  const ecc_ref::Poly g = ecc_ref::bch_generator(ecc_ref::Field{13, 0x2E91}, 4);
  std::vector<u8> page;
  for (u32 k = 0; k < 4; ++k) {
    page.insert(page.end(), data.begin() + 512 * k, data.begin() + 512 * (k + 1));
    ecc_ref::Bits msg;
    ecc_ref::append_msb_first(msg, data.data() + 512 * k, 512);
    ecc_ref::Bits code = ecc_ref::high_first(ecc_ref::remainder(msg, g));
    code.resize(64, 0);
    const std::vector<u8> bytes = ecc_ref::pack_msb_first(code);
    page.insert(page.end(), bytes.begin(), bytes.end());
  }
  std::vector<u8> spare(32, 0xFF);
  std::memcpy(spare.data() + 24, copy == 0 ? "Bbt0" : "1tbB", 4);
  spare[28] = version;
  page.insert(page.end(), spare.begin(), spare.end());
  return page;
}

}  // namespace mbbs_bch4_cases
