// The CRC-32 of UBI headers: the reflected IEEE 802.3 polynomial (0xEDB88320), register preset
// to all ones, and no final inversion, i.e. the complement of the standard CRC-32. A standard
// UBI erase-counter header (magic "UBI#", version 1, erase counter 0, VID header at 2048, data
// at 4096, image sequence 0x12345678) gives 0xF0EF3182 over its first 60 bytes.
#pragma once

#include "bbm/ecc/crc32.h"

namespace ecc {

inline u32 UbiCrc32(const u8* data, u32 len) { return ~Crc32(data, len); }

}  // namespace ecc
