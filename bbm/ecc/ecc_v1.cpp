#include "bbm/ecc/ecc_v1.h"

#include <bit>

namespace bbm::ecc {

namespace {

u32 Parity(u32 v) { return static_cast<u32>(std::popcount(v) & 1); }

}  // namespace

void ComputeEccV1(const u8* data, u8* code, int offset) {
  const u8* d = data + offset;
  u32 c = 0;
  u32 odd_rows = 0;  // XOR of the indexes of the bytes of odd parity
  u32 rows = 0;      // how many bytes have odd parity
  for (u32 i = 0; i < 512; ++i) {
    c ^= d[i];
    if (Parity(d[i])) {
      odd_rows ^= i;
      ++rows;
    }
  }
  // Over the odd-parity bytes, the XOR of those with bit k set is bit k of odd_rows; those with
  // bit k clear give the rest of their count's parity.
  const u32 all = rows & 1u;
  u32 e = Parity(c & 0x55) | Parity(c & 0x33) << 1 | Parity(c & 0x0F) << 2;
  u32 o = Parity(c & 0xAA) | Parity(c & 0xCC) << 1 | Parity(c & 0xF0) << 2;
  for (u32 k = 0; k < 9; ++k) {
    const u32 set = (odd_rows >> k) & 1u;
    o |= set << (k + 3);
    e |= (all ^ set) << (k + 3);
  }
  code[0] = static_cast<u8>(0xF0 | (~o >> 8 & 0x0F));
  code[1] = static_cast<u8>(~o);
  code[2] = static_cast<u8>(0xF0 | (~e >> 8 & 0x0F));
  code[3] = static_cast<u8>(~e);
}

}  // namespace bbm::ecc
