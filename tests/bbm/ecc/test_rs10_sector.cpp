// The 528-byte sector code of the RBALGE14 format: the stated vectors, and for random sectors
// the codeword (pair-exchanged message symbols followed by the unpacked parity) has zero
// syndromes at alpha^1 .. alpha^8 in GF(2^10) built here by shift and reduce.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/rs10_sector.h"
#include "ecc_reference.h"

namespace {

using Bytes = std::vector<u8>;

Bytes Code(const Bytes& data, const Bytes& spare) {
  Bytes c(10);
  rs10_sector::SectorCode(data.data(), spare.data(), c.data());
  return c;
}

TEST(Rs10Sector, Vectors) {
  EXPECT_EQ(Code(Bytes(512, 0x00), Bytes(6, 0xFF)),
            (Bytes{0x83, 0x5D, 0x1B, 0xFB, 0xF9, 0xE3, 0xC5, 0x0A, 0xD1, 0xCA}));
  EXPECT_EQ(Code(Bytes(512, 0xFF), Bytes(6, 0xFF)),
            (Bytes{0x56, 0x05, 0xC9, 0x71, 0x3F, 0x71, 0x03, 0x6B, 0x1D, 0x14}));
  Bytes abc(512, 0x00);
  abc[0] = 'a';
  abc[1] = 'b';
  abc[2] = 'c';
  EXPECT_EQ(Code(abc, Bytes(6, 0x00)),
            (Bytes{0xCB, 0x84, 0xA4, 0xAB, 0x4E, 0x81, 0x28, 0xCD, 0x8D, 0x6C}));
}

TEST(Rs10Sector, CodewordsVanishAtTheEightRoots) {
  const ecc_ref::Field f{10, 0x409};
  for (u32 seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    const Bytes data = ecc_ref::random_bytes(512, seed);
    const Bytes spare = ecc_ref::random_bytes(6, seed + 100);
    const Bytes code = Code(data, spare);
    // The message symbols: the 518 bytes two at a time, the bytes of each pair exchanged.
    Bytes msg(data);
    msg.insert(msg.end(), spare.begin(), spare.end());
    std::vector<u32> word;
    for (std::size_t i = 0; i < msg.size(); i += 2) {
      word.push_back(msg[i + 1]);
      word.push_back(msg[i]);
    }
    // The parity: five 16-bit words stored low byte first, 80 bits, ten per symbol from P[0].
    std::vector<u8> bits;
    for (u32 q = 0; q < 5; ++q) {
      const u32 w = code[2 * q] | u32{code[2 * q + 1]} << 8;
      for (int b = 15; b >= 0; --b) bits.push_back(static_cast<u8>((w >> b) & 1));
    }
    for (u32 p = 0; p < 8; ++p) {
      u32 sym = 0;
      for (u32 b = 0; b < 10; ++b) sym = sym << 1 | bits[10 * p + b];
      word.push_back(sym);
    }
    for (u32 r = 1; r <= 8; ++r) {
      const u32 x = f.alpha_pow(r);
      u32 acc = 0;
      for (u32 v : word) acc = f.mul(acc, x) ^ v;
      EXPECT_EQ(acc, 0u) << "root " << r;
    }
  }
}

}  // namespace
