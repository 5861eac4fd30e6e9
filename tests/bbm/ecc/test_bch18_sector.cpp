// The 18-bit sector code of the table pages: its published vectors, zero syndromes of the
// codewords it writes (textbook reference), and the sector page layout.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/bch18_sector.h"
#include "ecc_reference.h"
#include "platform/host/sim_host.h"

namespace {

using Bytes = std::vector<u8>;

const Bytes kFfParity = {0x4E, 0x58, 0x0C, 0x7D, 0x69, 0x8F, 0x04, 0x46, 0x3C, 0x7C, 0xC2,
                         0x8E, 0x2A, 0x3E, 0xE1, 0xBA, 0xEF, 0x92, 0xDD, 0xEC, 0xE5, 0x65,
                         0x8C, 0xC8, 0x8E, 0xF1, 0x65, 0xC0, 0x03, 0x33, 0xD9, 0x00};

// True when data followed by the first 252 parity bits is a codeword of the t = 18 code.
bool IsCodeword(const u8* data, const u8* parity) {
  ecc_ref::Bits w;
  ecc_ref::append_lsb_first(w, data, 1024);
  ecc_ref::Bits p;
  ecc_ref::append_lsb_first(p, parity, 32);
  w.insert(w.end(), p.begin(), p.begin() + 252);
  return ecc_ref::syndromes_zero(ecc_ref::Field{14, 0x402B}, w, 18);
}

class Bch18SectorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(code.Init()); }
  host::SimHost host;
  Bch18Sector code{&host};
};

TEST_F(Bch18SectorTest, VectorsAndSyndromes) {
  Bytes parity(33, 0x5C);
  code.Parity(Bytes(1024, 0x00).data(), parity.data());
  EXPECT_EQ(Bytes(parity.begin(), parity.begin() + 32), Bytes(32, 0x00));
  EXPECT_EQ(parity[32], 0x5C) << "wrote past the parity";
  code.Parity(Bytes(1024, 0xFF).data(), parity.data());
  EXPECT_EQ(Bytes(parity.begin(), parity.begin() + 32), kFfParity);
  for (u32 seed : {1u, 2u, 3u}) {
    const Bytes data = ecc_ref::random_bytes(1024, seed);
    code.Parity(data.data(), parity.data());
    EXPECT_EQ(parity[31] >> 4, 0) << "bits past the degree";
    EXPECT_TRUE(IsCodeword(data.data(), parity.data()));
  }
}

TEST_F(Bch18SectorTest, SectorPageKeepsDataAndPutsParityBehindEachSector) {
  // Two sectors (a 2048-byte page): zeros then ones, behind them a spare tail of 0x77.
  Bytes page(2200, 0x77);
  for (u32 i = 0; i < 2048; ++i) page[i] = i < 1024 ? 0x00 : 0xFF;
  code.SectorPage(page.data(), 2);
  EXPECT_EQ(Bytes(page.begin(), page.begin() + 1056), Bytes(1056, 0x00));
  EXPECT_EQ(Bytes(page.begin() + 1056, page.begin() + 2080), Bytes(1024, 0xFF));
  EXPECT_EQ(Bytes(page.begin() + 2080, page.begin() + 2112), kFfParity);
  EXPECT_EQ(Bytes(page.begin() + 2112, page.end()), Bytes(88, 0x77));
  // Four random sectors: each sector is its own data with a parity that makes a codeword.
  const Bytes data = ecc_ref::random_bytes(4096, 9);
  Bytes big(4224, 0xEE);
  std::copy(data.begin(), data.end(), big.begin());
  code.SectorPage(big.data(), 4);
  for (u32 c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_TRUE(
        std::equal(data.begin() + 1024 * c, data.begin() + 1024 * (c + 1), big.begin() + 1056 * c));
    EXPECT_TRUE(IsCodeword(big.data() + 1056 * c, big.data() + 1056 * c + 1024));
  }
}

TEST(Bch18SectorHost, TablesComeFromTheHostAndGoBack) {
  host::SimHost host;
  {
    Bch18Sector code(&host);
    Bytes page(2112, 0xFF);
    code.SectorPage(page.data(), 2);  // before Init: nothing is written
    EXPECT_EQ(page, Bytes(2112, 0xFF));
    ASSERT_TRUE(code.Init());
    EXPECT_TRUE(code.Init());
    EXPECT_GT(host.outstanding_allocations(), 0u);
  }
  EXPECT_EQ(host.outstanding_allocations(), 0u);
}

}  // namespace
