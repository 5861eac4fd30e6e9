// The two degree-52 BCH codes: each generator against the product of the field's minimal
// polynomials, the stated vectors, the parity against long division and the codeword's
// syndromes, and the ICERA page layout of the parities on 8- and 16-bit buses.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/bch52.h"
#include "ecc_reference.h"

namespace {

const ecc_ref::Field kMbbsField{13, 0x2E91};   // x^13 + x^11 + x^10 + x^9 + x^7 + x^4 + 1
const ecc_ref::Field kIceraField{13, 0x25AF};  // x^13 + x^10 + x^8 + x^7 + x^5 + x^3 + x^2 + x + 1

void ExpectGenerator(const ecc_ref::Field& f, u64 g) {
  const ecc_ref::Poly want = ecc_ref::bch_generator(f, 4);
  ASSERT_EQ(want.size(), 53u);
  for (u32 i = 0; i <= 52; ++i) EXPECT_EQ(want[i], (g >> i) & 1) << i;
}

std::vector<u8> Mbbs(const std::vector<u8>& d, int parity_bytes = 8) {
  std::vector<u8> p(parity_bytes, 0xAA);
  BCH_4bits_m13(d.data(), p.data(), static_cast<int>(d.size()), parity_bytes);
  return p;
}

// The stored 8 bytes of an ICERA parity.
std::vector<u8> Icera(const std::vector<u8>& d) {
  u32 p[2];
  bbm::ecc::IceraParity4(d.data(), static_cast<u32>(d.size()), p);
  std::vector<u8> out(8);
  store_le32(out.data(), p[0]);
  store_le32(out.data() + 4, p[1]);
  return out;
}

TEST(Bch52, MbbsTableCode) {
  ExpectGenerator(kMbbsField, bbm::ecc::kMbbsBch4Generator);
  EXPECT_EQ(Mbbs(std::vector<u8>(512, 0xFF)),
            (std::vector<u8>{0xE6, 0xAB, 0xA8, 0xAE, 0x6F, 0x98, 0x90, 0x00}));
  EXPECT_EQ(Mbbs(std::vector<u8>(512, 0x00)), std::vector<u8>(8, 0));
  EXPECT_EQ(Mbbs(std::vector<u8>(512, 0xFF), 7).size(), 7u);
  const ecc_ref::Poly g = ecc_ref::bch_generator(kMbbsField, 4);
  for (u32 seed = 1; seed <= 4; ++seed) {
    const std::vector<u8> d = ecc_ref::random_bytes(seed == 4 ? 14 : 512, seed);
    const std::vector<u8> p = Mbbs(d);
    ecc_ref::Bits msg;
    ecc_ref::append_msb_first(msg, d.data(), d.size());
    // Highest coefficient first, then four zero bits and a zero byte.
    ecc_ref::Bits want = ecc_ref::high_first(ecc_ref::remainder(msg, g));
    want.resize(64, 0);
    EXPECT_EQ(p, ecc_ref::pack_msb_first(want)) << seed;
    ecc_ref::Bits word = msg;
    ecc_ref::append_msb_first(word, p.data(), 8);
    word.resize(word.size() - 12);
    EXPECT_TRUE(ecc_ref::syndromes_zero(kMbbsField, word, 4)) << seed;
  }
}

TEST(Bch52, IceraChunkCode) {
  ExpectGenerator(kIceraField, bbm::ecc::kIceraBch4Generator);
  EXPECT_EQ(Icera(std::vector<u8>(528, 0xFF)),
            (std::vector<u8>{0xF8, 0x1F, 0x48, 0x9E, 0xF8, 0x77, 0x0C, 0x00}));
  EXPECT_EQ(Icera(std::vector<u8>(528, 0x00)), std::vector<u8>(8, 0));
  const ecc_ref::Poly g = ecc_ref::bch_generator(kIceraField, 4);
  // Chunk lengths, one past the 8139-bit cut (the bits after it do not count).
  for (u32 len : {528u, 520u, 13u, 1100u}) {
    std::vector<u8> d = ecc_ref::random_bytes(len, len);
    u32 p[2];
    bbm::ecc::IceraParity4(d.data(), len, p);
    ecc_ref::Bits msg;
    ecc_ref::append_lsb_first(msg, d.data(), d.size());
    if (msg.size() > 8139) msg.resize(8139);
    const ecc_ref::Poly r = ecc_ref::remainder(msg, g);
    const u64 reg = u64{p[1]} << 32 | p[0];
    ASSERT_LT(reg, u64{1} << 52);
    ecc_ref::Bits word = msg;
    for (u32 k = 0; k < 52; ++k) {
      EXPECT_EQ((reg >> k) & 1, r[51 - k]) << len << " bit " << k;
      word.push_back((reg >> k) & 1);  // bit k is the coefficient of x^(51 - k)
    }
    EXPECT_TRUE(ecc_ref::syndromes_zero(kIceraField, word, 4)) << len;
  }
}

TEST(Bch52, IceraPageOnBothBuses) {
  std::vector<u8> page(2112, 0xFF);
  bbm::ecc::IceraPageEcc4(page.data(), 2112, 2048, false);
  const std::vector<u8> ff{0xF8, 0x1F, 0x48, 0x9E, 0xF8, 0x77, 0x0C, 0x00};
  const std::vector<u8> last{0xD0, 0x02, 0x91, 0x37, 0x15, 0x20, 0x08, 0x00};
  for (u32 i = 0; i < 4; ++i) {
    const std::vector<u8> at(page.begin() + 2048 + 16 * i + 8, page.begin() + 2048 + 16 * i + 16);
    EXPECT_EQ(at, i < 3 ? ff : last) << i;
    for (u32 b = 0; b < 8; ++b) EXPECT_EQ(page[2048 + 16 * i + b], 0xFF) << i;
  }
  // A 16-bit bus: the programmer's buffer holds the target's bytes pairwise exchanged.
  std::vector<u8> data = ecc_ref::random_bytes(2112, 9);
  std::vector<u8> target = data;
  bbm::ecc::IceraPageEcc4(target.data(), 2112, 2048, false);
  std::vector<u8> buffer = data;
  for (u32 i = 0; i < 2112; i += 2) std::swap(buffer[i], buffer[i + 1]);
  bbm::ecc::IceraPageEcc4(buffer.data(), 2112, 2048, true);
  for (u32 i = 0; i < 2112; i += 2) std::swap(buffer[i], buffer[i + 1]);
  EXPECT_EQ(buffer, target);
  // Pages that cannot hold the parities are left alone.
  EXPECT_FALSE(bbm::ecc::IceraPageEccFits(2112, 2100));
  EXPECT_FALSE(bbm::ecc::IceraPageEccFits(500, 512));
  EXPECT_TRUE(bbm::ecc::IceraPageEccFits(528, 512));
  std::vector<u8> small(2112, 0xFF);
  bbm::ecc::IceraPageEcc4(small.data(), 2112, 2100, false);
  EXPECT_EQ(small, std::vector<u8>(2112, 0xFF));
}

}  // namespace
