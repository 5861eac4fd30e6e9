// The Hamming-style codes of the MTK page formats (file-transfer format and FDM 4.5).
//
// Bit position p of a data bit is 8 x byte index + bit index (bit 0 least significant).
//
// GetECCVal: 512 bytes -> 4 bytes, the little-endian word W: for every data bit that is 1 and
// every k from 0 to 11, W bit 16 + k toggles when bit k of p is 1, W bit k when it is 0. Bits
// 12-15 and 28-31 stay 0, so all-zero and all-0xFF data give 00 00 00 00; a single 0x01 in byte 0
// gives FF 0F 00 00 and a single 0x80 in byte 511 gives 00 00 FF 0F.
//
// make_ecc_256_ECC2: 256 bytes -> 3 bytes B0 B1 B2 of V = B0 x 65536 + B1 x 256 + B2: for k = 0
// to 10, V bit k = 1 XOR the parity of the data bits whose p has bit k set, V bit 12 + k = 1 XOR
// the parity of those whose p has bit k clear; bits 11 and 23 are 0. All zero gives 7F F7 FF.
//
// make_ecc_8_ECC2: 8 bytes -> 2 bytes B0 B1 of V = B0 x 256 + B1, the same rule for k = 0 to 6
// (bits 7 and 15 are 0). All zero gives 7F 7F, a single 0x01 in byte 0 gives 00 7F.
//
// The functions keep no state.
#pragma once

#include <array>
#include <bit>

#include "hostif/types.h"

// XORTable[v]: the parity of the byte value v (1 when it has an odd number of set bits).
inline constexpr std::array<u8, 256> XORTable = [] {
  std::array<u8, 256> t{};
  for (u32 v = 0; v < 256; ++v) t[v] = static_cast<u8>(std::popcount(v) & 1);
  return t;
}();

// The 4-byte code of 512 bytes at `sector` into ecc[0..3].
void GetECCVal(const u8* sector, u8* ecc);

// The 3-byte code of 256 bytes at `data` into out[0..2].
void make_ecc_256_ECC2(u8* out, const u8* data);

// The 2-byte code of 8 bytes at `data` into out[0..1].
void make_ecc_8_ECC2(u8* out, const u8* data);

// The MTK spare checksum: the sum, modulo 2^16, of the first `halfwords` 16-bit little-endian
// halfwords at `spare`.
u16 MtkSpareSum(const u8* spare, u32 halfwords);
