// The i.MX51 chunk codes: the format's worked values in one table, and every code against the
// reference: the narrow-sense generator built from minimal polynomials and the parity by long
// division of the message the format describes.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/bch_mx51.h"
#include "bch_mx51_reference.h"

namespace {

using Bytes = std::vector<u8>;

using bch_mx51_ref::Reference;

// Checks the two chunk encoders and the paired-table sector encoder against literal codes and a
// separate reference. The wrapper here picks the encoder by chunk size: 524 bytes take the 16-byte
// form, other sizes the 8-byte one. It fills the buffer with 0xAA first, so the two zeros that end
// the longer code must be written by the encoder itself. Fixed patterns are compared with literals
// on both sides, then seeded random data compares encoder and reference directly.
Bytes Code(const Bytes& data) {
  Bytes c(data.size() == 524 ? 16 : 8, 0xAA);
  if (data.size() == 524)
    ECC_Skip_MX51_14BYTE(data.data(), c.data());
  else
    ECC_Skip_iMX51_8BYTE(data.data(), c.data());
  return c;
}

TEST(BchMx51, WorkedValuesAndTheReference) {
  Bytes last_bit(524, 0xFF);
  // Clears bit 0 of byte 522 alone; byte 523 stays 0xFF. The expected code differs from the erased
  // one, which shows that this bit is part of the message.
  last_bit[522] = 0xFE;
  Bytes main_table(520, 0xFF), mirror_table(520, 0xFF);
  const Bytes t1 = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF};
  const Bytes t0 = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xFF};
  // The table cases keep 512 bytes of 0xFF and change only the eight bytes at 512-519, so their
  // codes also prove that the tail of the 520-byte chunk is covered.
  std::copy(t1.begin(), t1.end(), main_table.begin() + 512);
  std::copy(t0.begin(), t0.end(), mirror_table.begin() + 512);
  Bytes bad5 = main_table;
  // 0xF3 clears bits 2 and 3 of byte 1. At two bits per block, four to a byte, block 5 is entry 5
  // % 4 = 1 of byte 5 / 4 = 1, which is that bit pair.
  bad5[1] = 0xF3;
  const struct {
    const char* what;
    Bytes data;
    Bytes code;  // t = 8: 14 bytes and the two zeros
  } kCases[] = {
      {"t8 zeros",
       Bytes(524, 0),
       {0x34, 0xC6, 0x10, 0xDA, 0x92, 0x29, 0xEC, 0x4C, 0x8F, 0xFE, 0xA0, 0xEC, 0xFF, 0x1D, 0, 0}},
      {"t8 erased",
       Bytes(524, 0xFF),
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
      {"t8 last message bit",
       last_bit,
       {0x06, 0xEA, 0x1F, 0xEB, 0xF3, 0x84, 0x78, 0xEC, 0x3A, 0xBE, 0x04, 0x3B, 0xFF, 0xDC, 0, 0}},
      {"t4 zeros", Bytes(520, 0), {0xFB, 0x9B, 0x27, 0xE6, 0x89, 0x1E, 0xFF, 0xCF}},
      {"t4 erased", Bytes(520, 0xFF), Bytes(8, 0xFF)},
      {"t4 main table", main_table, {0x53, 0x63, 0xF5, 0x8A, 0xC1, 0x18, 0xFF, 0x8F}},
      {"t4 mirror table", mirror_table, {0x25, 0x50, 0x13, 0xAD, 0x3D, 0x2D, 0xFF, 0x4F}},
      {"t4 bad block 5", bad5, {0x29, 0x00, 0xD5, 0xC6, 0x23, 0x4D, 0xFF, 0xCF}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Code(c.data), c.code) << c.what;
    const int t = c.data.size() == 524 ? 8 : 4;
    Bytes ref = Reference(c.data, t);
    // The reference yields only the 14 code bytes, so the two zeros are appended before the
    // 16-byte comparison.
    if (t == 8) ref.insert(ref.end(), {0, 0});
    EXPECT_EQ(ref, c.code) << c.what << " (reference)";
  }
  for (u32 seed = 1; seed <= 8; ++seed) {
    const Bytes d8 = ecc_ref::random_bytes(524, seed), d4 = ecc_ref::random_bytes(520, seed);
    Bytes r8 = Reference(d8, 8);
    r8.insert(r8.end(), {0, 0});
    EXPECT_EQ(Code(d8), r8) << seed;
    EXPECT_EQ(Code(d4), Reference(d4, 4)) << seed;
  }
}

using bch_mx51_ref::SectorReference;

TEST(BchMx51, SectorCodeOfThePairedSkipTables) {
  const struct {
    Bytes data;
    Bytes code;
  } kCases[] = {
      {Bytes(515, 0xFF),
       {0xC5, 0x27, 0xB4, 0xB1, 0xFF, 0xF9, 0xD5, 0xAA, 0x7B, 0xF6, 0xF9, 0x83, 0x43}},
      {Bytes(515, 0), Bytes(13, 0)},
  };
  // Here zero data gives a zero code and erased data does not give 0xFF bytes, the reverse of the
  // chunk codes above.
  for (const auto& c : kCases) {
    Bytes code(13);
    Ecc_13B_BCH(c.data.data(), code.data(), 515);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(SectorReference(c.data), c.code);
  }
  for (u32 seed = 1; seed <= 8; ++seed) {
    const Bytes d = ecc_ref::random_bytes(515, seed);
    Bytes code(13);
    Ecc_13B_BCH(d.data(), code.data(), 515);
    EXPECT_EQ(code, SectorReference(d)) << seed;
  }
}

}  // namespace
