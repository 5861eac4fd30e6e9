// The standard CRC-32 (the reflected polynomial 0xEDB88320, register preset to all ones, the
// result complemented), by a table of 256 remainders (rgulCrc32Table). "123456789" gives
// 0xCBF43926.
#pragma once

#include "hostif/types.h"

namespace ecc {

// The CRC of the `len` bytes at `data` (0 for none).
u32 Crc32(const u8* data, u32 len);

}  // namespace ecc
