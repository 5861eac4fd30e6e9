// Boot-ROM BCH over GF(2^15), t = 16, checked against the textbook code.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "bbm/ecc/bch_bootrom.h"
#include "ecc_reference.h"
#include "platform/ose/ose.h"

namespace {

using Bytes = std::vector<u8>;

// x^15 + x + 1, so alpha^15 = alpha + 1 = 3, the entry that follows 16384 in the exponent table.
const ecc_ref::Field kField{15, 0x8003};
constexpr int kT = 16;

Bytes boot_rom_ecc(const Bytes& data) {
  Bytes ecc(BCH::kParityBytes + 1, 0x5C);  // one guard byte
  CalBootRomEcc(data.data(), ecc.data());
  EXPECT_EQ(ecc.back(), 0x5C) << "wrote past the 30 parity bytes";
  ecc.pop_back();
  return ecc;
}

// The message of a block: each byte from bit 0 to bit 7, first byte highest.
ecc_ref::Bits message_bits(const Bytes& data) {
  ecc_ref::Bits bits;
  ecc_ref::append_lsb_first(bits, data.data(), data.size());
  return bits;
}

// The parity bits R[239] .. R[0] (highest first) out of the 30 bytes: R[8j + 7 - k] is bit k of
// ecc[j].
ecc_ref::Bits parity_bits_high_first(const Bytes& ecc) {
  ecc_ref::Bits bits;
  // The walk starts at i = 239, which is bit 0 of ecc[29], and ends at i = 0, which is bit 7 of
  // ecc[0].
  for (int i = BCH::kParityBits - 1; i >= 0; --i) {
    const int j = i / 8;
    const int k = 7 - i % 8;
    bits.push_back(static_cast<u8>((ecc[j] >> k) & 1));
  }
  return bits;
}

TEST(BootRomBch, FieldAndRootTables) {
  const auto& e = BCH::exp2IntConversionTable;
  EXPECT_EQ((std::vector<s32>(e.begin(), e.begin() + 20)),
            (std::vector<s32>{1,    2,    4,    8,    16,    32, 64, 128, 256, 512,
                              1024, 2048, 4096, 8192, 16384, 3,  6,  12,  24,  48}));
  // The last power, alpha^32766 = 16385, is the inverse of alpha: doubled it is 32770, and 32770 ^
  // 0x8003 = 1. The 0 behind it is no power of alpha but the entry for the zero element.
  EXPECT_EQ((std::vector<s32>(e.end() - 8, e.end())),
            (std::vector<s32>{32513, 32257, 31745, 30721, 28673, 24577, 16385, 0}));
  u32 power = 1;
  // Stops before the final entry, which holds 0 and would not match the running power.
  for (u32 i = 0; i < 32767; ++i) {
    ASSERT_EQ(static_cast<u32>(e[i]), power) << "alpha^" << i;
    power = kField.mul(power, 2);
  }

  const auto& r = BCH::root;
  // Conjugates come from doubling the exponent, so each even number up to 32 traces back to an odd
  // one below 32. From there on gaps appear: 34 = 2 * 17 is a root, while 33 is not.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(r[i], i + 1);
  EXPECT_EQ(r[32], 34);
  EXPECT_EQ(r[33], 36);
  EXPECT_EQ(r[34], 38);
  // Doubling wraps modulo 32767: 31 * 2^11 = 63488 becomes 30721, while 15 * 2^11 = 30720 needs no
  // wrap.
  EXPECT_EQ((std::vector<s32>(r.end() - 4, r.end())),
            (std::vector<s32>{29696, 30720, 30721, 31744}));
  EXPECT_TRUE(std::is_sorted(r.begin(), r.end()));
  // Every root is a conjugate of an odd alpha^j, j <= 31, i.e. a root of the generator.
  const ecc_ref::Poly g = ecc_ref::bch_generator(kField, kT);
  for (s32 x : r) {
    u32 v = 0;
    // Horner's rule from the highest coefficient down; x is an exponent, so the table turns it
    // into the field element first.
    for (std::size_t i = g.size(); i-- > 0;)
      v = kField.mul(v, e[static_cast<std::size_t>(x)]) ^ g[i];
    EXPECT_EQ(v, 0u) << "root " << x;
  }
}

TEST(BootRomBch, ObjectTablesAndGenerator) {
  // The console text must be emptied before the object is built, or output left by earlier code
  // would fail the check below.
  ose::console_clear();
  const auto bch = std::make_unique<BCH>();
  EXPECT_EQ(ose::console_text(), "") << "building the generator printed something";

  // Zero has no logarithm, so the inverse table marks it with kZero.
  EXPECT_EQ(bch->int2expTable[0], BCH::kZero);
  for (s32 i = 0; i < BCH::kOrder; ++i) {
    ASSERT_EQ(bch->int2expTable[BCH::exp2IntConversionTable[static_cast<std::size_t>(i)]], i);
  }

  const ecc_ref::Poly g = ecc_ref::bch_generator(kField, kT);
  // Sixteen minimal polynomials of degree 15 give degree 240, so genPoly is indexed by power from
  // 0 to 240.
  ASSERT_EQ(g.size(), 241u);
  EXPECT_EQ(bch->genPoly[0], 1);
  EXPECT_EQ(bch->genPoly[240], 1);
  for (int i = 0; i <= 240; ++i) EXPECT_EQ(bch->genPoly[i], g[i]) << "coefficient " << i;
}

TEST(BootRomBch, ExponentFormArithmetic) {
  const auto bch = std::make_unique<BCH>();
  const auto& e = BCH::exp2IntConversionTable;
  // The range includes kZero itself, so zero times zero and zero plus zero are covered too. Adding
  // an element to itself gives zero because addition is XOR.
  for (s32 a = 0; a <= BCH::kZero; ++a) {
    ASSERT_EQ(bch->multiply(a, BCH::kZero), BCH::kZero);
    ASSERT_EQ(bch->multiply(BCH::kZero, a), BCH::kZero);
    ASSERT_EQ(bch->add(a, a), BCH::kZero);
  }
  std::mt19937 gen(5);
  for (int i = 0; i < 2000; ++i) {
    // The modulus keeps both operands to exponents of nonzero elements; zero was covered by the
    // loop above.
    const s32 a = static_cast<s32>(gen() % 32767);
    const s32 b = static_cast<s32>(gen() % 32767);
    const u32 va = static_cast<u32>(e[static_cast<std::size_t>(a)]);
    const u32 vb = static_cast<u32>(e[static_cast<std::size_t>(b)]);
    // Results are compared as field elements, so the exponent goes back through the table. For add
    // with a == b the result is kZero, whose entry 0 equals va ^ vb.
    EXPECT_EQ(static_cast<u32>(e[static_cast<std::size_t>(bch->multiply(a, b))]),
              kField.mul(va, vb));
    EXPECT_EQ(static_cast<u32>(e[static_cast<std::size_t>(bch->add(a, b))]), va ^ vb);
  }
  // Exponents outside the table are taken modulo 32767 instead of indexing past it.
  EXPECT_EQ(bch->multiply(32768, 0), 1);
  // Negative exponents wrap upwards: -1 becomes 32766, and -32767 becomes 0, which adding the zero
  // element leaves unchanged.
  EXPECT_EQ(bch->multiply(-1, 0), 32766);
  EXPECT_EQ(bch->add(-32767, BCH::kZero), 0);
}

TEST(BootRomBch, RemainderOfAShortSourceIsTheSource) {
  const auto bch = std::make_unique<BCH>();
  const s32 src[5] = {1, 0, 1, 1, 0};
  s32 rem[8];
  // The filler 7 is no valid coefficient, so any entry the call leaves unwritten shows up.
  std::fill(std::begin(rem), std::end(rem), 7);
  // The source has degree 4 and the divisor is taken to degree 8, so no division step applies; the
  // three entries above the source must come back as 0.
  bch->findRemainderGF2(src, 4, bch->genPoly, 8, rem);
  EXPECT_EQ((std::vector<s32>(rem, rem + 8)), (std::vector<s32>{1, 0, 1, 1, 0, 0, 0, 0}));
}

TEST(BootRomBch, KnownBlocks) {
  EXPECT_EQ(boot_rom_ecc(Bytes(2080, 0)), Bytes(30, 0));

  // Message x^240 leaves the generator's low coefficients: bit k of ecc[j] is g[8j + 7 - k].
  Bytes data(2080, 0);
  // Bit 7 of the last byte is the last message bit, the coefficient of x^0 before the 240 parity
  // positions are added below it.
  data[2079] = 0x80;
  const ecc_ref::Poly g = ecc_ref::bch_generator(kField, kT);
  Bytes expected(30, 0);
  for (int j = 0; j < 30; ++j)
    for (int k = 0; k < 8; ++k)
      expected[j] = static_cast<u8>(expected[j] | (g[8 * j + 7 - k] << k));
  EXPECT_EQ(boot_rom_ecc(data), expected);
}

TEST(BootRomBch, CodewordsOfRandomBlocksHaveZeroSyndromes) {
  for (u32 seed = 1; seed <= 3; ++seed) {
    const Bytes data = ecc_ref::random_bytes(2080, seed);
    ecc_ref::Bits word = message_bits(data);
    const ecc_ref::Bits parity = parity_bits_high_first(boot_rom_ecc(data));
    word.insert(word.end(), parity.begin(), parity.end());
    // 2080 * 8 = 16640 message bits plus 240 parity bits.
    ASSERT_EQ(word.size(), 16880u);
    EXPECT_TRUE(ecc_ref::syndromes_zero(kField, word, kT)) << "seed " << seed;
    // A code that corrects 16 errors has codewords at least 33 bits apart, so one flipped bit can
    // never give another codeword.
    word[100] ^= 1;
    EXPECT_FALSE(ecc_ref::syndromes_zero(kField, word, kT)) << "seed " << seed;
  }
}

TEST(BootRomBch, TableDrivenAndBitArrayEncodersAgreeWithLongDivision) {
  const ecc_ref::Poly g = ecc_ref::bch_generator(kField, kT);
  const auto bch = std::make_unique<BCH>();
  std::vector<s32> msg(BCH::kCodeBits), parity(BCH::kParityBits);
  for (u32 seed = 11; seed <= 14; ++seed) {
    const Bytes data = ecc_ref::random_bytes(2080, seed);
    const ecc_ref::Bits bits = message_bits(data);
    const ecc_ref::Bits ref = ecc_ref::high_first(ecc_ref::remainder(bits, g));
    EXPECT_EQ(parity_bits_high_first(boot_rom_ecc(data)), ref) << "seed " << seed;

    // The bit-array encoder: data bit s of the stream is msg[16879 - s].
    std::fill(msg.begin(), msg.end(), 1);  // the parity area must be cleared by encode
    // The stream's first bit lands at msg[16879] and its last, s = 16639, at msg[240], which
    // leaves msg[0] to msg[239] for the parity.
    for (std::size_t s = 0; s < bits.size(); ++s) msg[16879 - s] = bits[s];
    bch->encode(msg.data(), parity.data());
    ecc_ref::Bits from_array;
    // parity[i] is the coefficient of x^i, so it is read from the top down to match the reference
    // order.
    for (int i = BCH::kParityBits - 1; i >= 0; --i)
      from_array.push_back(static_cast<u8>(parity[i]));
    EXPECT_EQ(from_array, ref) << "seed " << seed;
  }
}

}  // namespace
