// The i.MX35 controller's sector code over GF(2^9): the generator, worked values, and codewords
// checked by zero syndromes in the independent reference field.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/nfc_rs9.h"
#include "rs9_reference.h"

namespace {

using Bytes = std::vector<u8>;

const ecc_ref::Field& kRef = rs9_ref::Field();

bool SyndromesZero(const Bytes& m, const u8* code) { return rs9_ref::Valid(m.data(), code); }

Bytes Code(const Bytes& m) {
  Bytes c(9);
  ComputeNFC_ECC_IMX35(m.data(), c.data());
  return c;
}

TEST(NfcRs9, GeneratorCoefficientsAreTheStatedPowers) {
  const u32 logs[8] = {36, 427, 227, 130, 112, 121, 209, 400};
  for (u32 j = 0; j < 8; ++j) EXPECT_EQ(nfc_rs9::Generator()[j], kRef.alpha_pow(logs[j])) << j;
}

TEST(NfcRs9, WorkedValuesAndZeroSyndromes) {
  Bytes zeros(520, 0);
  Bytes last_ff(520, 0);
  last_ff[519] = 0xFF;
  Bytes main_table(520, 0xFF);
  const u8 pattern[] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF};
  std::copy(pattern, pattern + 7, main_table.begin() + 512);
  Bytes mirror_table = main_table;
  const u8 mirror[] = {0x31, 0x74, 0x62, 0x42};
  std::copy(mirror, mirror + 4, mirror_table.begin() + 512);
  Bytes bad5 = main_table;
  bad5[1] = 0xF3;
  const struct {
    const char* what;
    Bytes message;
    Bytes code;
  } kCases[] = {
      {"zeros", zeros, {0x22, 0x96, 0x87, 0xC2, 0x5A, 0x61, 0x92, 0x9D, 0x04}},
      {"erased", Bytes(520, 0xFF), Bytes(9, 0xFF)},
      {"519 zeros and FF", last_ff, {0x0F, 0xBD, 0xB0, 0x78, 0xC0, 0x40, 0x41, 0xB5, 0x28}},
      {"main table", main_table, {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB}},
      {"mirror table", mirror_table, {0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35}},
      {"bad block 5", bad5, {0xC3, 0xE2, 0xDF, 0x9D, 0x10, 0x65, 0xD1, 0xFD, 0xFB}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Code(c.message), c.code) << c.what;
    EXPECT_TRUE(SyndromesZero(c.message, c.code.data())) << c.what;
  }
  for (u32 seed = 1; seed <= 16; ++seed) {
    const Bytes m = ecc_ref::random_bytes(520, seed);
    const Bytes c = Code(m);
    EXPECT_TRUE(SyndromesZero(m, c.data())) << "seed " << seed;
  }
}

TEST(NfcRs9, TheLastTwoBitsAreNotCovered) {
  Bytes m = ecc_ref::random_bytes(520, 7);
  const Bytes before = Code(m);
  m[519] ^= 0xC0;
  EXPECT_EQ(Code(m), before);
  m[519] ^= 0x20;
  EXPECT_NE(Code(m), before);
}

}  // namespace
