#include "bbm/ecc/icera_ecc.h"

#include <bit>

u32 CalculateChecksumI4(const u8* buf, int len) {
  u32 sum = 0;
  for (int g = 0; g + 4 <= len; g += 4)
    sum += u32{buf[g]} * 256u + u32{buf[g + 1]} * 65536u + buf[g + 2];
  while (sum > 0xFFFFu) sum = (sum & 0xFFFFu) | (sum >> 16);
  return ~sum;
}

u32 mphalnand_ECCCalculate(const u8* buf, u32 len) {
  u32 x = 0;
  u32 row = 0;
  const u32 words = len / 4 * 4;  // the column XOR takes whole 32-bit words
  for (u32 p = 0; p < len; ++p) {
    if (p < words) x ^= buf[p];
    if (std::popcount(static_cast<u32>(buf[p])) & 1) row ^= p;
  }
  auto bit = [x](u32 i) { return (x >> i) & 1u; };
  const u32 e0 = bit(0) ^ bit(1) ^ bit(5) ^ bit(6) ^ bit(7);
  const u32 e1 = bit(1) ^ bit(3) ^ bit(4) ^ bit(7);
  const u32 e2 = bit(0) ^ bit(1) ^ bit(2) ^ bit(4) ^ bit(6);
  const u32 e3 = bit(0) ^ bit(2) ^ bit(3) ^ bit(5);
  return e0 | e1 << 1 | e2 << 2 | e3 << 3 | row << 4;
}
