// i.MX BCH codec over GF(2^13), checked against the textbook code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/ecc/bch_imx.h"
#include "ecc_reference.h"
#include "ecc_test_support.h"

namespace {

using Bytes = std::vector<u8>;

const ecc_ref::Field kField{13, 0x201b};

u32 t_of(u32 ecc_len) { return ecc_len == 26 ? 16 : 8; }

// Parity bits (highest power first) of the message that takes each byte from bit 0 to bit 7.
ecc_ref::Bits reference_parity(const ecc_ref::Field& f, int t, const Bytes& data) {
  ecc_ref::Bits msg;
  ecc_ref::append_lsb_first(msg, data.data(), data.size());
  return ecc_ref::high_first(ecc_ref::remainder(msg, ecc_ref::bch_generator(f, t)));
}

// The codec's bytes: parity bit s (highest first) in bit s % 8 of byte s / 8.
Bytes reference_ecc(u32 ecc_len, const Bytes& data) {
  return ecc_ref::pack_lsb_first(reference_parity(kField, static_cast<int>(t_of(ecc_len)), data));
}

class ImxBch : public ::testing::Test {
 protected:
  void TearDown() override {
    delete codec;
    EXPECT_EQ(host.outstanding_allocations(), 0u) << "host memory not released";
  }

  Bytes parity(const Bytes& data, u32 ecc_len) {
    Bytes ecc(ecc_len + 1, 0x5C);
    codec->BCHx_ECCx(data.data(), static_cast<u32>(data.size()), ecc_len, ecc.data());
    EXPECT_EQ(ecc.back(), 0x5C) << "wrote past the parity bytes";
    ecc.pop_back();
    return ecc;
  }

  host::SimHost host;
  BCH_ECC_IMX* codec = new BCH_ECC_IMX(&host);
};

TEST_F(ImxBch, ZeroDataAndTheMessageXToThePowerP) {
  for (u32 ecc_len : {13u, 26u}) {
    EXPECT_EQ(parity(Bytes(512, 0), ecc_len), Bytes(ecc_len, 0)) << "eccLen " << ecc_len;

    // Only bit 7 of the last byte: the message is x^P, its parity g's low part, the coefficient of
    // x^(P - 1 - 8j - k) in bit k of ecc[j].
    Bytes data(512, 0);
    data.back() = 0x80;
    const ecc_ref::Poly g = ecc_ref::bch_generator(kField, static_cast<int>(t_of(ecc_len)));
    const std::size_t p = g.size() - 1;
    ASSERT_EQ(p, 8 * ecc_len);
    ecc_ref::Bits low;
    for (std::size_t i = p; i-- > 0;) low.push_back(g[i]);
    EXPECT_EQ(parity(data, ecc_len), ecc_ref::pack_lsb_first(low)) << "eccLen " << ecc_len;
  }
}

TEST_F(ImxBch, CodewordsOfRandomChunksHaveZeroSyndromes) {
  for (u32 ecc_len : {13u, 26u}) {
    for (std::size_t len : {512u, 524u, 528u}) {
      const Bytes data = ecc_ref::random_bytes(len, static_cast<u32>(len + ecc_len));
      const Bytes ecc = parity(data, ecc_len);
      ecc_ref::Bits word;
      ecc_ref::append_lsb_first(word, data.data(), data.size());
      ecc_ref::append_lsb_first(word, ecc.data(), ecc.size());
      EXPECT_TRUE(ecc_ref::syndromes_zero(kField, word, static_cast<int>(t_of(ecc_len))))
          << "eccLen " << ecc_len << " dataLen " << len;
    }
  }
}

// Lengths that are not a multiple of 4 are encoded as exactly their bytes (so two zero bytes in
// front of a 6-byte chunk leave its parity as it is).
TEST_F(ImxBch, AgreesWithLongDivisionForEveryLength) {
  for (u32 ecc_len : {13u, 26u}) {
    for (std::size_t len : {1u, 4u, 6u, 511u, 512u, 513u, 524u, 527u, 528u}) {
      for (u32 seed = 1; seed <= 2; ++seed) {
        const Bytes data = ecc_ref::random_bytes(len, seed * 1000 + static_cast<u32>(len));
        EXPECT_EQ(parity(data, ecc_len), reference_ecc(ecc_len, data))
            << "eccLen " << ecc_len << " dataLen " << len << " seed " << seed;
      }
    }
  }
}

// The data may lie at any address: the parity of a chunk, and of a prepared message run through
// the shift register directly, does not depend on where it starts.
TEST_F(ImxBch, DataAtAnyAlignmentGivesTheSameParity) {
  const Bytes data = ecc_ref::random_bytes(528, 77);
  bch_control* bch = codec->init_bch(13, 8, 0);
  ASSERT_NE(bch, nullptr);
  Bytes prepared(528);
  for (std::size_t i = 0; i < prepared.size(); ++i) prepared[i] = data[i ^ 3];
  Bytes aligned_ecc(13, 0);
  codec->encode_bch_imx(bch, prepared.data(), 528, aligned_ecc.data());
  for (u32 ecc_len : {13u, 26u}) {
    for (std::size_t len : {512u, 527u}) {
      const Bytes chunk(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(len));
      const Bytes want = reference_ecc(ecc_len, chunk);
      for (std::size_t at = 0; at < 4; ++at) {
        Bytes buf(at + len + 4, 0xA5);
        std::copy(chunk.begin(), chunk.end(), buf.begin() + static_cast<std::ptrdiff_t>(at));
        Bytes ecc(ecc_len, 0);
        codec->BCHx_ECCx(buf.data() + at, static_cast<u32>(len), ecc_len, ecc.data());
        EXPECT_EQ(ecc, want) << "eccLen " << ecc_len << " dataLen " << len << " offset " << at;
      }
    }
  }
  for (std::size_t at = 1; at < 4; ++at) {
    Bytes buf(at + prepared.size(), 0xA5);
    std::copy(prepared.begin(), prepared.end(), buf.begin() + static_cast<std::ptrdiff_t>(at));
    Bytes ecc(13, 0);
    codec->encode_bch_imx(bch, buf.data() + at, 528, ecc.data());
    EXPECT_EQ(ecc, aligned_ecc) << "offset " << at;
  }
  codec->free_bch(bch);
}

TEST_F(ImxBch, UnsupportedParityLengthRaisesAndWritesNothing) {
  const Bytes data(512, 0x3C);
  for (u32 ecc_len : {0u, 12u, 14u, 27u}) {
    Bytes ecc(32, 0x5C);
    const host::HostError e =
        ecc_test::raised([&] { codec->BCHx_ECCx(data.data(), 512, ecc_len, ecc.data()); });
    EXPECT_EQ(e.number, 553u) << "eccLen " << ecc_len;
    EXPECT_EQ(e.text, "init_bch failed!.");
    EXPECT_EQ(ecc, Bytes(32, 0x5C));
    EXPECT_EQ(host.outstanding_allocations(), 0u);
  }
}

// The first call of a code builds its tables; every one of those host allocations can fail, and
// each failure raises its error, writes nothing and leaks nothing, and a later call succeeds.
// Once built, a call takes no host memory at all.
TEST_F(ImxBch, AllocationFailuresRaise553AndLaterCallsTakeNoMemory) {
  const Bytes data = ecc_ref::random_bytes(512, 9);
  const Bytes expected = reference_ecc(26, data);
  const u32 before = host.mem_alloc_calls();
  parity(data, 26);
  const u32 first_call = host.mem_alloc_calls() - before;  // the code's tables and registers
  ASSERT_GT(first_call, 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(parity(data, 26), expected);
  EXPECT_EQ(host.mem_alloc_calls() - before, first_call);

  for (u32 n = 1; n <= first_call; ++n) {
    delete codec;
    codec = new BCH_ECC_IMX(&host);
    host.fail_alloc_after(n);
    Bytes ecc(26, 0x5C);
    const host::HostError e =
        ecc_test::raised([&] { codec->BCHx_ECCx(data.data(), 512, 26, ecc.data()); });
    host.clear_alloc_failures();
    EXPECT_EQ(e.number, 553u) << "allocation " << n;
    EXPECT_EQ(e.text, "init_bch failed!.") << "allocation " << n;
    EXPECT_EQ(ecc, Bytes(26, 0x5C)) << "allocation " << n;
    EXPECT_EQ(host.outstanding_allocations(), 0u) << "allocation " << n;
    EXPECT_EQ(parity(data, 26), expected) << "after failed allocation " << n;
  }

  // A length whose working copy cannot be sized is refused before anything is allocated.
  const u32 calls = host.mem_alloc_calls();
  Bytes ecc(13, 0x5C);
  const host::HostError e =
      ecc_test::raised([&] { codec->BCHx_ECCx(data.data(), 0xFFFFFFFDu, 13, ecc.data()); });
  EXPECT_EQ(e.text, "Malloc pDatBigEn failed!.");
  EXPECT_EQ(host.mem_alloc_calls(), calls);
  EXPECT_EQ(ecc, Bytes(13, 0x5C));
}

TEST_F(ImxBch, InitRefusesUnsupportedCodesAndPolynomials) {
  const struct {
    int m, t;
    u32 poly;
  } refused[] = {
      {4, 1, 0},       {16, 1, 0}, {13, 0, 0}, {5, 7, 0},  // m * t >= 2^m - 1
      {13, 8, 0x2001},                                     // x^13 + 1: not primitive
      {13, 8, 0x402b},                                     // degree 14
      {13, 8, 0x201a},                                     // no constant term
  };
  for (const auto& r : refused) {
    EXPECT_EQ(codec->init_bch(r.m, r.t, r.poly), nullptr) << "m " << r.m << " t " << r.t;
    EXPECT_EQ(host.outstanding_allocations(), 0u) << "m " << r.m << " t " << r.t;
  }
}

// The state of other codes: the parity length is the generator's degree (smaller than m * t when
// cosets coincide), and the register carries over from the first half of a message to the second.
TEST_F(ImxBch, InitBuildsOtherCodesAndTheRegisterCarriesOver) {
  const struct {
    int m, t;
    u32 poly;        // given to init_bch; 0 takes the default
    u32 field_poly;  // the polynomial that is meant
  } codes[] = {{13, 8, 0, 0x201b},
               {6, 5, 0x43, 0x43},
               {5, 6, 0, 0x25},
               {15, 3, 0, 0x8003},
               {15, 50, 0, 0x8003}};  // a register wider than the fixed-width fast paths
  for (const auto& c : codes) {
    const ecc_ref::Field f{c.m, c.field_poly};
    const ecc_ref::Poly g = ecc_ref::bch_generator(f, c.t);
    bch_control* bch = codec->init_bch(c.m, c.t, c.poly);
    ASSERT_NE(bch, nullptr) << "m " << c.m << " t " << c.t;
    EXPECT_EQ(bch->ecc_bits, g.size() - 1);
    const u32 bytes = (static_cast<u32>(c.m * c.t) + 7) / 8;
    EXPECT_EQ(bch->ecc_bytes, bytes);

    // Prepared as BCHx_ECCx prepares chunks: every 4-byte group reversed.
    const Bytes data = ecc_ref::random_bytes(16, static_cast<u32>(c.m * c.t));
    Bytes prepared(16);
    for (int i = 0; i < 16; ++i)
      prepared[static_cast<std::size_t>(i)] = data[static_cast<std::size_t>(i ^ 3)];
    Bytes ecc(bytes, 0);
    codec->encode_bch_imx(bch, prepared.data(), 8, ecc.data());
    codec->encode_bch_imx(bch, prepared.data() + 8, 8, ecc.data());

    // Register bytes: parity bits highest first, each byte from bit 7 down.
    ecc_ref::Bits bits = reference_parity(f, c.t, data);
    bits.resize(8 * bytes, 0);
    EXPECT_EQ(ecc, ecc_ref::pack_msb_first(bits)) << "m " << c.m << " t " << c.t;

    codec->encode_bch_imx(bch, prepared.data(), 16, nullptr);  // result stays in the state
    Bytes from_state(bytes);
    for (u32 i = 0; i < bytes; ++i)
      from_state[i] = static_cast<u8>(bch->ecc_buf[i / 4] >> (24 - 8 * (i % 4)));
    EXPECT_EQ(from_state, ecc) << "m " << c.m << " t " << c.t;
    codec->free_bch(bch);
  }
}

}  // namespace
