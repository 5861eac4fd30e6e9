// The table page of "RBA BBT BCH16" as the format lays it out, built without the scheme's
// code: the info page (the record of bbm/ecc/bch16_info_reference.h, then 0xFF), chunk 0, its
// BCH-16 code, info bytes 1024..2019, the controller's FF FF AA AA FF FF FF FF, info bytes
// 2020..2047, then the code of chunk 1.
#pragma once

#include <vector>

#include "bbm/ecc/bch16_info_reference.h"

namespace rba_bch16 {

using info_ref::Bytes;
using info_ref::Links;

inline Bytes RawPage(const Links& links, const std::vector<u32>& bad_boot) {
  const Bytes record = info_ref::Record(links, bad_boot);
  Bytes info(2048, 0xFF);
  std::copy(record.begin(), record.end(), info.begin());
  Bytes raw(info.begin(), info.begin() + 1024);
  const Bytes c0 = info_ref::Parity(info.data());
  raw.insert(raw.end(), c0.begin(), c0.end());
  raw.insert(raw.end(), info.begin() + 1024, info.begin() + 2020);
  raw.insert(raw.end(), {0xFF, 0xFF, 0xAA, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF});
  raw.insert(raw.end(), info.begin() + 2020, info.end());
  const Bytes c1 = info_ref::Parity(info.data() + 1024);
  raw.insert(raw.end(), c1.begin(), c1.end());
  return raw;
}

}  // namespace rba_bch16
