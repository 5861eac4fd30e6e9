// The sector code of the block-0 table pages: the erased and zero sectors' parities, zero
// syndromes of the codewords over both fields (textbook reference), the padded length and the
// codes it refuses.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/bch_sector_lsb.h"
#include "ecc_reference.h"
#include "platform/host/sim_host.h"

namespace {

using Bytes = std::vector<u8>;

// Tests one encoder object that takes strength, length in bits and field number on every call,
// with no separate setup step. Known parities come first, then random sectors whose data and
// parity bits must form a codeword with zero syndromes, and last the argument sets for which Calc
// returns false. The parity is padded with zeros beyond its m * t bits, and the tests check that
// padding as well as the code.
TEST(BchSectorLsb, ErasedAndZeroSectors) {
  host::SimHost host;
  BchSectorLsb code(&host);
  const struct {
    u32 len;
    u8 fill;
    Bytes parity;
  } kCases[] = {
      {512, 0x00, Bytes(13, 0x00)},
      {512, 0xFF, {0x08, 0x75, 0x8B, 0x6F, 0x48, 0x36, 0xA6, 0xBC, 0x16, 0x61, 0x58, 0xDB, 0x52}},
      {524, 0xFF, {0x9C, 0xD3, 0xA4, 0xF7, 0x6B, 0xB6, 0xCD, 0xC8, 0x80, 0x0E, 0xC8, 0xFA, 0x47}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.len);
    Bytes out(BchSectorLsb::kMaxParityBytes, 0x5C);
    ASSERT_TRUE(code.Calc(8, 8 * c.len, 0, Bytes(c.len, c.fill).data(), out.data()));
    // Strength 8 over 13-bit symbols gives 104 bits, exactly 13 bytes. Three zero bytes pad them
    // to 16, and byte 16 must keep its 0x5C.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 13), c.parity);
    EXPECT_EQ(Bytes(out.begin() + 13, out.begin() + 16), Bytes(3, 0x00)) << "padding";
    EXPECT_EQ(out[16], 0x5C) << "wrote past the padded parity";
  }
}

TEST(BchSectorLsb, CodewordsOfBothFieldsHaveZeroSyndromes) {
  host::SimHost host;
  BchSectorLsb code(&host);
  const struct {
    // Field 0 goes with m 13 and field 1 with m 14. The encoder gets only the field number, while
    // m and poly serve the reference.
    int t, field;
    u32 m, poly, len, padded;
  } kCases[] = {{8, 0, 13, 0x201B, 524, 16},
                {2, 0, 13, 0x201B, 100, 8},
                {18, 1, 14, 0x402B, 1024, 36},
                {40, 1, 14, 0x402B, 1000, 76}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(BchSectorLsb::ParityBytes(c.t, c.field), c.padded);
    const Bytes data = ecc_ref::random_bytes(c.len, static_cast<u32>(c.t));
    Bytes parity(c.padded);
    ASSERT_TRUE(code.Calc(c.t, 8 * c.len, c.field, data.data(), parity.data()));
    const u32 r = c.m * static_cast<u32>(c.t);
    ecc_ref::Bits w, p;
    ecc_ref::append_lsb_first(w, data.data(), data.size());
    ecc_ref::append_lsb_first(p, parity.data(), parity.size());
    // Every bit past the code must be 0. For t 40 the code has 14 * 40 = 560 bits in 70 bytes, so
    // bits 560 to 607 of the 76 bytes are padding.
    for (u32 i = r; i < p.size(); ++i) EXPECT_EQ(p[i], 0) << "bit " << i;
    w.insert(w.end(), p.begin(), p.begin() + r);
    EXPECT_TRUE(ecc_ref::syndromes_zero(ecc_ref::Field{static_cast<int>(c.m), c.poly}, w, c.t));
  }
}

TEST(BchSectorLsb, RefusedCodes) {
  host::SimHost host;
  BchSectorLsb code(&host);
  u8 out[BchSectorLsb::kMaxParityBytes] = {};
  // Long enough for the largest request below, 8200 bits or 1025 bytes.
  const Bytes data(1025, 0xFF);
  // Each row changes one argument of the accepted call t 8, field 0, 4096 bits. Strengths 7, 0 and
  // 42 fail, as does field 2; 8200 bits exceed the 8191-bit codeword limit of m 13, and 4095 bits
  // are not whole bytes.
  const struct {
    int t, field;
    u32 nbits;
  } kCases[] = {{7, 0, 4096}, {0, 0, 4096}, {42, 0, 4096},
                {8, 2, 4096}, {8, 0, 8200}, {8, 0, 4095}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.t * 100 + c.field);
    EXPECT_FALSE(code.Calc(c.t, c.nbits, c.field, data.data(), out));
    EXPECT_EQ(out[0], 0) << "nothing written";
  }
}

}  // namespace
