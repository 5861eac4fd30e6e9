// The eight-bit-parallel BCH-8 chunk encoder over GF(2^13): its vectors, its generator against
// the textbook construction, its parity against long division and against BCH_ECC_IMX, and its
// host buffers with their failure texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bbm/ecc/bch_imx.h"
#include "bbm/ecc/bch_imx28.h"
#include "ecc_reference.h"
#include "ecc_test_support.h"

namespace {

using Bytes = std::vector<u8>;
constexpr const char* kFile = "..\\SomeScheme";

// A chunk as a page holds it: 10 metadata bytes, then 512 data bytes.
struct Chunk {
  Bytes bytes = Bytes(522, 0);
  u8* data() { return bytes.data() + 10; }
};

Bytes Encode(BchImx28Encoder& enc, Chunk& c, bool first) {
  Bytes parity(14, 0x5C);
  enc.BCH_8bits_m13(c.data(), parity.data(), first ? 0 : 512);
  EXPECT_EQ(parity.back(), 0x5C) << "wrote past the 13 parity bytes";
  parity.pop_back();
  return parity;
}

// The textbook parity: bits of the message each byte from bit 0, long division by the
// generator built from the cosets, the remainder highest power first, packed from bit 0.
Bytes Reference(const u8* msg, std::size_t n) {
  ecc_ref::Bits bits;
  ecc_ref::append_lsb_first(bits, msg, n);
  const ecc_ref::Poly g = ecc_ref::bch_generator(ecc_ref::Field{13, 0x201b}, 8);
  return ecc_ref::pack_lsb_first(ecc_ref::high_first(ecc_ref::remainder(bits, g)));
}

class Bch8Imx28 : public ::testing::Test {
 protected:
  void TearDown() override {
    enc.reset();
    EXPECT_EQ(host.outstanding_allocations(), 0u);
  }
  host::SimHost host;
  std::unique_ptr<BchImx28Encoder> enc = std::make_unique<BchImx28Encoder>(&host, kFile);
};

TEST_F(Bch8Imx28, VectorsOfTheCode) {
  enc->Setup();
  EXPECT_EQ(enc->redundancy(), 104u);
  EXPECT_EQ(enc->k(), 8087u);
  Chunk c;
  EXPECT_EQ(Encode(*enc, c, false), Bytes(13, 0));
  c.bytes.assign(522, 0xFF);
  EXPECT_EQ(Encode(*enc, c, false),
            (Bytes{0x08, 0x75, 0x8B, 0x6F, 0x48, 0x36, 0xA6, 0xBC, 0x16, 0x61, 0x58, 0xDB, 0x52}));
  EXPECT_EQ(Encode(*enc, c, true),
            (Bytes{0xD4, 0x9D, 0x8B, 0x30, 0x8A, 0x8E, 0x08, 0xA2, 0x72, 0x32, 0xBF, 0x3C, 0xA4}));
}

TEST_F(Bch8Imx28, GeneratorIsTheTextbookOne) {
  enc->Setup();
  const ecc_ref::Poly g = ecc_ref::bch_generator(ecc_ref::Field{13, 0x201b}, 8);
  ASSERT_EQ(g.size(), 105u);
  for (u32 i = 0; i <= 104; ++i) EXPECT_EQ(enc->generator()[i], g[i]) << "x^" << i;
}

// The parallel register, bit-serial division, the textbook code and BCH_ECC_IMX at t = 8 agree
// on chunk 0 (with its metadata) and on later chunks; the code is linear, and the metadata count
// only in chunk 0.
TEST_F(Bch8Imx28, AgreesWithSerialDivisionAndTheSharedCodec) {
  enc->Setup();
  BCH_ECC_IMX codec(&host);
  for (u32 seed = 1; seed <= 4; ++seed) {
    Chunk c;
    c.bytes = ecc_ref::random_bytes(522, seed);
    for (bool first : {true, false}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (first ? " chunk 0" : " chunk 1"));
      const u8* msg = first ? c.bytes.data() : c.data();
      const u32 len = first ? 522 : 512;
      const Bytes got = Encode(*enc, c, first);
      Bytes serial(13), shared(13);
      BchImx28SerialParity(msg, len, serial.data());
      codec.BCHx_ECCx(msg, len, 13, shared.data());
      EXPECT_EQ(got, serial);
      EXPECT_EQ(got, shared);
      EXPECT_EQ(got, Reference(msg, len));
    }
  }
  Chunk a, b, x;
  a.bytes = ecc_ref::random_bytes(522, 7);
  b.bytes = ecc_ref::random_bytes(522, 8);
  for (u32 i = 0; i < 522; ++i) x.bytes[i] = a.bytes[i] ^ b.bytes[i];
  const Bytes pa = Encode(*enc, a, true), pb = Encode(*enc, b, true), px = Encode(*enc, x, true);
  for (u32 i = 0; i < 13; ++i) EXPECT_EQ(px[i], pa[i] ^ pb[i]);
  Chunk m = a;
  m.bytes[3] ^= 0x10;  // a metadata byte
  EXPECT_NE(Encode(*enc, m, true), pa);
  EXPECT_EQ(Encode(*enc, m, false), Encode(*enc, a, false));
}

// Which buffers live when: after the set-up the power table and the two construction matrices
// are back with the host; a second set-up obtains only those again; Release names what it freed.
TEST_F(Bch8Imx28, BuffersAndTheirReleaseBits) {
  EXPECT_EQ(enc->Release(), 0u);
  enc->Setup();
  EXPECT_EQ(host.outstanding_allocations(), 1u + 1u + 1u + 8u);  // index_of, TGR, dataBits, dataP
  EXPECT_EQ(host.outstanding_bytes(), 0x8000u + 43268u + 32764u + 8u * 0x8000u);
  const u32 calls = host.mem_alloc_calls();
  enc->Setup();
  EXPECT_EQ(host.mem_alloc_calls() - calls, 5u);  // alpha_to, the root arrays, TG, TGR_Temp
  EXPECT_EQ(enc->Release(), 0x65u);
  EXPECT_EQ(host.outstanding_allocations(), 0u);
  EXPECT_EQ(enc->Release(), 0u);
}

TEST_F(Bch8Imx28, EachBufferTheHostRefusesIsNamed) {
  const std::vector<std::string> texts = {
      "Malloc for index_of is not successful.",  "Malloc for alpah_to is not successful.",
      "Malloc for gen_roots is not successful.", "Malloc for gen_roots_true is not successful.",
      "Malloc for TG is not successful.",        "Malloc for TGR_Temp is not successful.",
      "Malloc for TGR is not successful.",       "Malloc for dataBits is not successful.",
      "Malloc for dataP[j] is not successful."};
  for (u32 n = 1; n <= texts.size(); ++n) {
    BchImx28Encoder e(&host, kFile);
    host.fail_alloc_after(n);
    const host::HostError err = ecc_test::raised([&] { e.Setup(); });
    host.clear_alloc_failures();
    EXPECT_EQ(err.number, 553u) << n;
    EXPECT_EQ(err.text, texts[n - 1]);
    EXPECT_EQ(err.file, kFile);
  }
  // Encoding without the set-up raises instead of reaching missing buffers.
  Chunk c;
  u8 parity[13];
  const host::HostError err = ecc_test::raised([&] { enc->BCH_8bits_m13(c.data(), parity, 0); });
  EXPECT_EQ(err.number, 553u);
  EXPECT_EQ(err.text, "Malloc for dataBits/dataP/TGR was not successful.");
}

}  // namespace
