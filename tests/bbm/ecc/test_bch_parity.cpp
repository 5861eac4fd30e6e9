// The two BCH parity entries: the i.MX bit order for any (m, t, polynomial) and the left-aligned
// most-significant-first order, against the sector codes' published vectors and a syndrome
// check of the codeword written here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/ecc/bch_parity.h"
#include "ecc_reference.h"
#include "ecc_test_support.h"

namespace {

using Bytes = std::vector<u8>;

// Tests the two parity encoders, a reusable object that emits bits least significant first and a
// free function that emits them most significant first. Both are held to literal vectors, then to
// a check that works on the result alone: data bits and parity bits are joined into one codeword
// whose syndromes must vanish. Guard bytes of 0x5C after the output catch overruns. The object
// form needs a successful Init before it is called and draws its memory from a simulated host,
// whose allocation count is checked after each of its tests.
Bytes Fill(std::size_t n, u8 v) { return Bytes(n, v); }
// `zeros` bytes 0x00, then `ones` bytes 0xFF.
Bytes ZerosThenOnes(std::size_t zeros, std::size_t ones) {
  // Everything starts as 0xFF and the leading part is then cleared, so the 0xFF bytes are left at
  // the end.
  Bytes v(zeros + ones, 0xFF);
  for (std::size_t i = 0; i < zeros; ++i) v[i] = 0x00;
  return v;
}

// The codeword of the i.MX order as a bit string, highest power first: each data byte from bit
// 0, then the parity bits the same way; the bits past the generator's degree are cut.
ecc_ref::Bits LsbCodeword(const Bytes& data, const Bytes& parity, u32 bits) {
  ecc_ref::Bits w;
  ecc_ref::append_lsb_first(w, data.data(), data.size());
  ecc_ref::Bits p;
  ecc_ref::append_lsb_first(p, parity.data(), parity.size());
  // Only the first `bits` parity bits belong to the codeword. With m 10 and t 3 that is 30 of the
  // 32 bits in four bytes; appending the two spare bits would shift every data bit to a wrong
  // power. `bits` must not exceed the parity length in bits.
  w.insert(w.end(), p.begin(), p.begin() + bits);
  return w;
}

// Each test gets a fresh host and a fresh encoder that has no code until the test calls Init.
class BchLsb : public ::testing::Test {
 protected:
  void TearDown() override {
    // The encoder must go before the count is read, otherwise tables it still holds would be
    // reported as a leak.
    code.reset();
    EXPECT_EQ(host.outstanding_allocations(), 0u) << "host memory not released";
  }
  // Expects an earlier successful Init, since parity_bytes() sets the size of the result. One
  // extra byte is allotted as a guard, checked, and removed before the parity is returned.
  Bytes Parity(const Bytes& data) {
    Bytes out(code->parity_bytes() + 1, 0x5C);
    (*code)(data.data(), static_cast<u32>(data.size()), out.data());
    EXPECT_EQ(out.back(), 0x5C) << "wrote past the parity";
    out.pop_back();
    return out;
  }
  host::SimHost host;
  // Declared after the host because it is built with the host's address, and members are destroyed
  // in reverse order.
  std::unique_ptr<BchParityLsb> code = std::make_unique<BchParityLsb>(&host);
};

// One encoder object serves all rows, so each Init must fully replace the code of the row before,
// including changes of field size and strength.
TEST_F(BchLsb, TheSectorCodesVectors) {
  struct Case {
    const char* what;
    u32 m, t, poly;
    Bytes data;
    Bytes parity;
  };
  // A polynomial of 0 asks for the default of that m. Parity lengths are m * t bits rounded up to
  // bytes: 13 * 8 = 104 bits fill 13 bytes, 14 * 12 = 168 fill 21, and 14 * 18 = 252 need 32 bytes
  // with four bits to spare.
  const std::vector<Case> cases = {
      {"GF(2^13) t8, 512 x 00", 13, 8, 0, Fill(512, 0x00), Fill(13, 0x00)},
      {"GF(2^13) t8, 512 x FF",
       13,
       8,
       0,
       Fill(512, 0xFF),
       {0x08, 0x75, 0x8B, 0x6F, 0x48, 0x36, 0xA6, 0xBC, 0x16, 0x61, 0x58, 0xDB, 0x52}},
      {"GF(2^13) t8, 522 x FF",
       13,
       8,
       0,
       Fill(522, 0xFF),
       {0xD4, 0x9D, 0x8B, 0x30, 0x8A, 0x8E, 0x08, 0xA2, 0x72, 0x32, 0xBF, 0x3C, 0xA4}},
      {"GF(2^13) t8, 524 x FF",
       13,
       8,
       0x201B,
       Fill(524, 0xFF),
       {0x9C, 0xD3, 0xA4, 0xF7, 0x6B, 0xB6, 0xCD, 0xC8, 0x80, 0x0E, 0xC8, 0xFA, 0x47}},
      {"GF(2^14) 0x402B t18, 1024 x 00", 14, 18, 0x402B, Fill(1024, 0x00), Fill(32, 0x00)},
      {"GF(2^14) 0x402B t18, 1024 x FF",
       14,
       18,
       0x402B,
       Fill(1024, 0xFF),
       {0x4E, 0x58, 0x0C, 0x7D, 0x69, 0x8F, 0x04, 0x46, 0x3C, 0x7C, 0xC2,
        0x8E, 0x2A, 0x3E, 0xE1, 0xBA, 0xEF, 0x92, 0xDD, 0xEC, 0xE5, 0x65,
        0x8C, 0xC8, 0x8E, 0xF1, 0x65, 0xC0, 0x03, 0x33, 0xD9, 0x00}},
      {"GF(2^14) 0x4443 t12, 1024 x 00 + 9 x FF",
       14,
       12,
       0x4443,
       ZerosThenOnes(1024, 9),
       {0x14, 0x9E, 0x3E, 0x5C, 0x77, 0x4E, 0x20, 0x95, 0x0B, 0xFC, 0xD4,
        0x21, 0x62, 0xD5, 0xC6, 0x31, 0xA2, 0x22, 0xD1, 0xF4, 0x58}},
      {"GF(2^14) 0x4443 t12, 1033 x FF",
       14,
       12,
       0x4443,
       Fill(1033, 0xFF),
       {0xE5, 0x70, 0xD0, 0x61, 0xCE, 0x39, 0x8E, 0x4F, 0x90, 0xF2, 0x65,
        0x1C, 0x92, 0x78, 0xB1, 0x42, 0xB3, 0x54, 0x9C, 0xB3, 0x4B}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(code->Init(c.m, c.t, c.poly));
    EXPECT_EQ(code->parity_bits(), c.m * c.t);
    EXPECT_EQ(Parity(c.data), c.parity);
  }
}

TEST_F(BchLsb, CodewordsHaveZeroSyndromes) {
  struct Case {
    // field_poly names the actual polynomial for the syndrome check, because poly may be 0 and the
    // reference field needs a real value.
    u32 m, t, poly, field_poly;
    std::size_t len;
  };
  // Lengths that are and are not multiples of four; the default polynomial of m = 14 is 0x402B.
  const std::vector<Case> cases = {{13, 8, 0, 0x201B, 518},
                                   {14, 18, 0, 0x402B, 1024},
                                   {14, 12, 0x4443, 0x4443, 1033},
                                   {10, 3, 0, 0x409, 37}};
  for (const Case& c : cases) {
    SCOPED_TRACE("m " + std::to_string(c.m) + " t " + std::to_string(c.t));
    ASSERT_TRUE(code->Init(c.m, c.t, c.poly));
    const Bytes data = ecc_ref::random_bytes(c.len, c.m * 100 + c.t);
    const Bytes parity = Parity(data);
    const u32 bits = code->parity_bits();
    // In this order the unused bits are the high ones of the last byte. For m 10 and t 3, 30 % 8 =
    // 6, so shifting right by 6 leaves the two spare bits, which must be 0.
    if (bits % 8) {
      EXPECT_EQ(parity.back() >> (bits % 8), 0) << "bits past the degree";
    }
    const ecc_ref::Field f{static_cast<int>(c.m), c.field_poly};
    EXPECT_TRUE(ecc_ref::syndromes_zero(f, LsbCodeword(data, parity, bits), static_cast<int>(c.t)));
    // One flipped data bit breaks the codeword.
    Bytes bad = data;
    // The parity stays that of the unchanged data. A code that corrects t errors has codewords at
    // least 2t + 1 bits apart, so one flip cannot land on another codeword.
    bad[3] ^= 0x10;
    EXPECT_FALSE(ecc_ref::syndromes_zero(f, LsbCodeword(bad, parity, bits), static_cast<int>(c.t)));
  }
}

TEST_F(BchLsb, CodesThatCannotBeBuilt) {
  EXPECT_FALSE(code->Init(4, 2));           // field too small
  EXPECT_FALSE(code->Init(13, 0));          // no strength
  // 13 * 700 = 9100 parity bits, while a codeword over this field has at most 8191 bits in all.
  EXPECT_FALSE(code->Init(13, 700));        // m * t reaches 2^m - 1
  // 0x4001 is x^14 + 1, which has x + 1 as a factor and so cannot define a field.
  EXPECT_FALSE(code->Init(14, 4, 0x4001));  // not primitive
  EXPECT_FALSE(code->ready());
  EXPECT_EQ(code->parity_bytes(), 0u);
  u8 out[2] = {0x5C, 0x5C};
  (*code)(out, 2, out);  // no code: nothing written
  EXPECT_EQ(out[0], 0x5C);
  // The host refuses the tables.
  ASSERT_TRUE(code->Init(13, 8));
  // The encoder already holds a working code here, so the refusal strikes during a rebuild.
  // TearDown then also proves that neither the old tables nor a partly built set stay allocated.
  host.fail_alloc_after(1);
  EXPECT_FALSE(code->Init(13, 4));
}

TEST(BchMsbLeft, TheSectorCodesVectors) {
  // The function takes no host argument, so a registered one is kept alive for the whole test.
  ecc_test::RegisteredHost reg;
  const Bytes abc = {0x61, 0x62, 0x63};
  struct Case {
    const char* what;
    int t;
    Bytes data;
    Bytes parity;
  };
  // Parity is left-aligned: t 4 gives 13 * 4 = 52 bits, so the low four bits of the seventh byte
  // are 0. The t 8 row is the 512 x FF vector of the other encoder with the bits of each byte
  // reversed, 0x08 to 0x10 and 0x75 to 0xAE, because 0xFF data reads the same in both orders.
  const std::vector<Case> cases = {
      {"t4, 512 x FF", 4, Fill(512, 0xFF), {0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80}},
      {"t4, abc", 4, abc, {0x86, 0x94, 0x10, 0x26, 0x25, 0x40, 0xC0}},
      {"t4, 29 x FF", 4, Fill(29, 0xFF), {0x13, 0x42, 0xA4, 0x88, 0xA1, 0x01, 0xD0}},
      {"t4, 520 x FF", 4, Fill(520, 0xFF), {0x64, 0x04, 0x19, 0xD8, 0xE1, 0x76, 0x30}},
      {"t4, 100 x 00", 4, Fill(100, 0x00), Fill(7, 0x00)},
      {"t12, 518 x FF", 12, Fill(518, 0xFF), {0x40, 0x3E, 0x2B, 0x9B, 0xA1, 0x82, 0x43,
                                              0xE4, 0x56, 0x51, 0xD5, 0x8A, 0xCE, 0x79,
                                              0x77, 0x4F, 0xC0, 0x0A, 0x5A, 0x60}},
      {"t8, 512 x FF",
       8,
       Fill(512, 0xFF),
       {0x10, 0xAE, 0xD1, 0xF6, 0x12, 0x6C, 0x65, 0x3D, 0x68, 0x86, 0x1A, 0xDB, 0x4A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out(c.parity.size() + 1, 0x5C);
    BchParityMsbLeft(13, c.t, c.data.data(), static_cast<u32>(c.data.size()), out.data());
    EXPECT_EQ(out.back(), 0x5C) << "wrote past the parity";
    out.pop_back();
    EXPECT_EQ(out, c.parity);
  }
}

TEST(BchMsbLeft, CodewordsHaveZeroSyndromesAndTheTailIsZero) {
  ecc_test::RegisteredHost reg;
  for (int m : {13, 14}) {
    for (int t : {4, 5, 12, 40}) {
      SCOPED_TRACE("m " + std::to_string(m) + " t " + std::to_string(t));
      const Bytes data = ecc_ref::random_bytes(261, static_cast<u32>(m * 100 + t));
      const int r = m * t;
      // Rounds up to whole bytes: m 13 with t 5 gives 65 bits and therefore 9 bytes.
      Bytes parity((static_cast<std::size_t>(r) + 7) / 8);
      BchParityMsbLeft(m, t, data.data(), static_cast<u32>(data.size()), parity.data());
      if (r % 8) {
        // The spare bits are the low ones in this order. For 65 bits, 65 % 8 = 1, so the mask is
        // 0x7F and only the top bit of the last byte may be set.
        EXPECT_EQ(parity.back() & ((1 << (8 - r % 8)) - 1), 0) << "the zero bits";
      }
      ecc_ref::Bits word;
      ecc_ref::append_msb_first(word, data.data(), data.size());
      ecc_ref::Bits p;
      ecc_ref::append_msb_first(p, parity.data(), parity.size());
      word.insert(word.end(), p.begin(), p.begin() + r);
      // For m 14 this encoder works over 0x5803, not the 0x402B that the other one takes by
      // default, so the two codes are not interchangeable.
      const ecc_ref::Field f{m, m == 13 ? 0x201Bu : 0x5803u};
      EXPECT_TRUE(ecc_ref::syndromes_zero(f, word, t));
    }
  }
}

TEST(BchMsbLeft, UnsupportedCodesAndLengthsAreRefused) {
  ecc_test::RegisteredHost reg;
  const Bytes data(2100, 0);
  u8 out[8] = {0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C};
  // Each row breaks one limit: the field size, the strength (40 is accepted above, 41 is not), and
  // the length, where 2100 bytes are 16800 bits against a longest codeword of 8191.
  for (auto [m, t, len] : {std::tuple{12, 4, 512u}, {13, 41, 512u}, {13, 4, 2100u}}) {
    // The values are copied by init-capture because C++17 lambdas cannot capture structured
    // bindings directly.
    const host::HostError e = ecc_test::raised(
        [&, m = m, t = t, len = len] { BchParityMsbLeft(m, t, data.data(), len, out); });
    EXPECT_EQ(e.number, 553u) << m << " " << t << " " << len;
    EXPECT_EQ(out[0], 0x5C);
  }
}

}  // namespace
