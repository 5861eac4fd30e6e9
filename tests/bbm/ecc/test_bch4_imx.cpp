// The BCH-4 code of i.MX boot pages and its raw page: the code's vectors and its generator
// against the textbook construction, the parity against long division, the raw page against a
// bit stream built field by field from its definition (imx_pages.h), the geometry rules, and the
// working buffers.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/bch4_imx.h"
#include "bbm/schemes/imx_pages.h"
#include "ecc_reference.h"
#include "ecc_test_support.h"

namespace {

using Bytes = std::vector<u8>;
constexpr const char* kFile = "..\\SomeScheme";

const ecc_ref::Poly& Generator() {
  static const ecc_ref::Poly g = ecc_ref::bch_generator(ecc_ref::Field{13, 0x201b}, 4);
  return g;
}

Bytes Parity(const u8* msg, std::size_t n) {
  ecc_ref::Bits bits;
  ecc_ref::append_lsb_first(bits, msg, n);
  ecc_ref::Bits p = imxpages::Bch4ParityBits(bits);
  p.resize(64, 0);
  return ecc_ref::pack_lsb_first(p);
}

Bytes Calc(const Bytes& msg) {
  Bytes ecc(9, 0x5C);
  CalcBCH4ECC7(static_cast<u32>(8 * msg.size()), msg.data(), ecc.data());
  EXPECT_EQ(ecc[8], 0x5C) << "wrote past the eight bytes";
  ecc.pop_back();
  return ecc;
}

TEST(Bch4Imx, VectorsAndTheGenerator) {
  const std::vector<int> powers = {52, 50, 46, 44, 41, 37, 36, 30, 25, 24, 23, 21,
                                   19, 17, 16, 15, 10, 9,  7,  5,  3,  1,  0};
  ecc_ref::Poly g(53, 0);
  for (int p : powers) g[p] = 1;
  EXPECT_EQ(Generator(), g);

  EXPECT_EQ(Calc(Bytes(512, 0)), Bytes(8, 0));
  EXPECT_EQ(Calc(Bytes(512, 0xFF)), (Bytes{0xEB, 0x37, 0xCC, 0x63, 0x96, 0xCA, 0x01, 0x00}));
  Bytes abc(512, 0);
  abc[0] = 'a', abc[1] = 'b', abc[2] = 'c';
  EXPECT_EQ(Calc(abc), (Bytes{0x6B, 0xE4, 0x9A, 0x70, 0x77, 0xBD, 0x07, 0x00}));
  // Chunk 0 with its metadata (522 bytes) and a later chunk, against long division.
  for (const Bytes& msg : {ecc_ref::random_bytes(522, 7), ecc_ref::random_bytes(512, 8)}) {
    EXPECT_EQ(Calc(msg), Parity(msg.data(), msg.size()));
    // Message and parity bits form a codeword: zero syndromes at alpha^1 .. alpha^8.
    const Bytes ecc = Calc(msg);
    ecc_ref::Bits word;
    ecc_ref::append_lsb_first(word, msg.data(), msg.size());
    for (u32 k = 0; k < 52; ++k) word.push_back(static_cast<u8>((ecc[k / 8] >> (k % 8)) & 1));
    EXPECT_TRUE(ecc_ref::syndromes_zero(ecc_ref::Field{13, 0x201b}, word, 4));
  }
}

TEST(Bch4Imx, TheRawPage) {
  struct Case {
    u32 main, page;
  };
  for (const Case& c : {Case{2048, 2112}, Case{4096, 4320}, Case{1024, 1100}}) {
    SCOPED_TRACE(c.main);
    host::SimHost host;
    const u32 b = Bch4MarkerPos(c.main);
    ASSERT_TRUE(Bch4PageFits(c.main, c.page));
    ASSERT_TRUE(Bch4MarkerInLastChunk(c.main, b));
    const Bytes logical = ecc_ref::random_bytes(c.page, c.main);
    Bytes page = logical;
    Bch4EncodePage(&host, page.data(), c.main, c.page, b, kFile);
    EXPECT_EQ(page, imxpages::Bch4Raw(logical, c.main, b));
    EXPECT_EQ(host.outstanding_allocations(), 0u);
  }
  // The numbers of a 2048-byte main area: marker at 2018, the stream ends at 2084.
  EXPECT_EQ(Bch4MarkerPos(2048), 2018u);
  EXPECT_EQ(Bch4RawBytes(2048), 2084u);
  host::SimHost host;
  Bytes page(2112, 0x00);
  page[10 + 2018] = 0xA5;
  page[10 + 2019] = 0x3C;
  Bch4EncodePage(&host, page.data(), 2048, 2112, 2018, kFile);
  EXPECT_EQ(page[0], 0xCA);
  EXPECT_EQ(page[2048], 0xFF);
  EXPECT_EQ(Bytes(page.begin() + 2084, page.end()), Bytes(28, 0xFF));
}

TEST(Bch4Imx, GeometryAndMarkerRules) {
  struct Fit {
    u32 main, page;
    bool fits;
  };
  for (const Fit& f : {Fit{2048, 2112, true}, Fit{2048, 2083, false}, Fit{512, 1024, false},
                       Fit{1536, 1600, false}, Fit{4096, 4320, true}, Fit{8192, 8640, false}})
    EXPECT_EQ(Bch4PageFits(f.main, f.page), f.fits) << f.main << "/" << f.page;
  EXPECT_TRUE(Bch4MarkerInLastChunk(2048, 1536));
  EXPECT_TRUE(Bch4MarkerInLastChunk(2048, 2046));
  EXPECT_FALSE(Bch4MarkerInLastChunk(2048, 2047));
  EXPECT_FALSE(Bch4MarkerInLastChunk(2048, 1535));
  EXPECT_FALSE(Bch4MarkerInLastChunk(2048, 0xFFFF));
}

TEST(Bch4Imx, ARefusedBufferLeavesThePage) {
  for (u32 n = 1; n <= 2; ++n) {
    host::SimHost host;
    Bytes page(2112, 0x3C);
    host.fail_alloc_after(n);
    const host::HostError err =
        ecc_test::raised([&] { Bch4EncodePage(&host, page.data(), 2048, 2112, 2018, kFile); });
    EXPECT_EQ(err.number, 553u);
    EXPECT_EQ(err.text, "malloc rawBuffer failed.\n");
    EXPECT_EQ(err.file, kFile);
    EXPECT_EQ(page, Bytes(2112, 0x3C));
    EXPECT_EQ(host.outstanding_allocations(), 0u);
  }
}

}  // namespace
