#include "bbm/ecc/ecc1.h"

#include <bit>

namespace {

u32 Parity(u32 v) { return static_cast<u32>(std::popcount(v)) & 1u; }

}  // namespace

u16 NandEcc1Chunk(const u8* chunk) {
  // Bits 3-10 follow the byte offset: the parities of the bytes whose offset has bit k - 3 set.
  // The bit-number bits (0-2, 12, 13) follow the column parities of all bytes XORed together.
  u32 columns = 0;
  u32 rows = 0;
  for (u32 j = 0; j < 256; ++j) {
    columns ^= chunk[j];
    if (Parity(chunk[j])) rows ^= j;
  }
  u32 code = Parity(columns & 0xAA) | Parity(columns & 0xCC) << 1 | Parity(columns & 0xF0) << 2 |
             rows << 3 | Parity(columns & 0x55) << 12 | Parity(columns & 0x33) << 13;
  code |= Parity(code & 0x27FEu) << 15;
  return static_cast<u16>(code);
}

void NAND_m_Ecc1Calculate(const u8* data, u16* code, u32 len) {
  for (u32 l = 0; l < len / 256; ++l) code[l] = NandEcc1Chunk(data + 256 * l);
}
