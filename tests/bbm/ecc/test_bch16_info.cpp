// The info-page BCH-16 code: the stated vectors, the generator against one built from the field's
// minimal polynomials, and random chunks against plain long division.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/bch16_info.h"
#include "ecc_reference.h"

namespace {

using Bytes = std::vector<u8>;

const ecc_ref::Field kField{14, 0x7303};

Bytes Parity(const Bytes& d) {
  Bytes p(bch16_info::kParityBytes);
  bch16_info::Parity(d.data(), static_cast<u32>(d.size()), p.data());
  return p;
}

// Long division gives a remainder of degree below 224, so its 224 bits, highest power first, fill
// exactly 28 bytes, the layout that Parity is compared with.
Bytes Reference(const Bytes& d, const ecc_ref::Poly& g) {
  ecc_ref::Bits msg;
  ecc_ref::append_msb_first(msg, d.data(), d.size());
  return ecc_ref::pack_msb_first(ecc_ref::high_first(ecc_ref::remainder(msg, g)));
}

TEST(Bch16Info, GeneratorFromTheField) {
  const ecc_ref::Poly g = ecc_ref::bch_generator(kField, 16);
  // Sixteen minimal polynomials of degree 14 give degree 224, hence 225 coefficients.
  ASSERT_EQ(g.size(), 225u);
  // The top coefficient, x^224, is dropped before packing: kGenerator holds just the 224 lower
  // ones, which fit 28 bytes with none left over.
  EXPECT_EQ(ecc_ref::pack_msb_first(ecc_ref::high_first(ecc_ref::Poly(g.begin(), g.end() - 1))),
            Bytes(bch16_info::kGenerator.begin(), bch16_info::kGenerator.end()));
}

TEST(Bch16Info, KnownChunks) {
  Bytes last(1024, 0);
  // Bits go in most significant first, so this is the last message bit, the coefficient of x^0.
  // Shifted up by the parity length it becomes x^224, whose remainder is the generator without its
  // top term.
  last[1023] = 0x01;
  const struct {
    const char* what;
    Bytes chunk;
    Bytes parity;
  } cases[] = {
      {"zeros", Bytes(1024, 0), Bytes(28, 0)},
      {"erased", Bytes(1024, 0xFF), {0xFB, 0xF8, 0x5F, 0xEB, 0x91, 0x84, 0xEB, 0x5B, 0x43, 0x0C,
                                     0x3D, 0x11, 0xAC, 0x95, 0x86, 0x80, 0x36, 0x84, 0x95, 0xC7,
                                     0xBF, 0x1B, 0x42, 0x9A, 0x57, 0x61, 0xC2, 0x7E}},
      {"last bit", last, Bytes(bch16_info::kGenerator.begin(), bch16_info::kGenerator.end())},
  };
  for (const auto& c : cases) EXPECT_EQ(Parity(c.chunk), c.parity) << c.what;
}

TEST(Bch16Info, RandomChunksByLongDivision) {
  const ecc_ref::Poly g = ecc_ref::bch_generator(kField, 16);
  for (u32 seed = 1; seed <= 4; ++seed) {
    const Bytes d = ecc_ref::random_bytes(1024, seed);
    EXPECT_EQ(Parity(d), Reference(d, g)) << seed;
  }
}

}  // namespace
