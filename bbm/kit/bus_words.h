// Pages of bus words as the bad-block scan hands them to a scheme.
//
// The table-style scan (BB_TableAnalyzeResult) gives each socket's page as one 16-bit unit per
// bus word, stored most significant byte first whatever the host's byte order: on a x16 device
// the unit is the device's word, on a x8 device its low-order (second) byte is the device's
// byte. Schemes read such a page through BusWord or BusByte, never as a native u16, and
// whatever fills one (the scan, a test driver) stores through StoreBusWord.
#pragma once

#include "hostif/types.h"

namespace bbm::kit {

// Bus word `index` of `page`.
inline u16 BusWord(const u16* page, u32 index) {
  return load_be16(reinterpret_cast<const u8*>(page) + 2 * u64{index});
}

// The byte a x8 device gave for bus word `index` of `page`: the word's low-order byte.
inline u8 BusByte(const u16* page, u32 index) {
  return reinterpret_cast<const u8*>(page)[2 * u64{index} + 1];
}

// Stores `value` as bus word `index` of `page`.
inline void StoreBusWord(u16* page, u32 index, u16 value) {
  store_be16(reinterpret_cast<u8*>(page) + 2 * u64{index}, value);
}

}  // namespace bbm::kit
