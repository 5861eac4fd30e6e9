// The raw i.MX BCH page layouts on BCH_ECC_IMX: where data, parity and tail land on the pages
// they are made for and on larger ones, the parity against the textbook code, the known
// values, which layouts fit which pages, and the working buffers.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/bch_imx.h"
#include "bbm/ecc/bch_imx_pages.h"
#include "ecc_reference.h"
#include "ecc_test_support.h"

namespace {

using Bytes = std::vector<u8>;
constexpr const char* kFile = "..\\SomeScheme";

Bytes Reference(const u8* msg, std::size_t n, int t) {
  ecc_ref::Bits bits;
  ecc_ref::append_lsb_first(bits, msg, n);
  const ecc_ref::Poly g = ecc_ref::bch_generator(ecc_ref::Field{13, 0x201b}, t);
  return ecc_ref::pack_lsb_first(ecc_ref::high_first(ecc_ref::remainder(bits, g)));
}

struct LayoutCase {
  const char* name;
  ImxRawLayout layout;
  u32 page;
  std::vector<u32> parityAt;  // where the parity fields lie
  u32 tailAt;                 // first byte after the last parity
};

TEST(ImxRawPages, DataParityAndTailWhereTheLayoutPutsThem) {
  const std::vector<LayoutCase> cases = {
      {"bch16", kImxRawBch16, 4320, {522, 1060, 1598, 2136, 2674, 3212, 3750, 4288}, 4314},
      {"bch8", kImxRawBch8, 2112, {522, 1047, 1572, 2097}, 2110},
      {"meta12", kImxRawBch8Meta12, 2112, {524, 1049, 1574, 2099}, 2112},
      {"bch8 on a larger page",
       kImxRawBch8,
       4320,
       {522, 1047, 1572, 2097, 2622, 3147, 3672, 4197},
       4210},
      {"meta12 on a larger page",
       kImxRawBch8Meta12,
       4320,
       {524, 1049, 1574, 2099, 2624, 3149, 3674, 4199},
       4212},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    host::SimHost host;
    BCH_ECC_IMX codec(&host);
    const ImxRawLayout& l = c.layout;
    ASSERT_TRUE(ImxRawFits(l, c.page));
    const Bytes before = ecc_ref::random_bytes(c.page, c.page + l.meta);
    Bytes page = before;
    Bytes last(l.parity + 1, 0x5C);
    EncodeImxRawPage(codec, &host, l, page.data(), c.page, last.data(), kFile);
    EXPECT_EQ(last.back(), 0x5C) << "wrote past the parity";
    last.pop_back();
    const int t = l.parity == 26 ? 16 : 8;
    std::vector<bool> parity_byte(c.page, false);
    for (u32 k = 0; k < c.parityAt.size(); ++k) {
      const u32 at = c.parityAt[k];
      const u32 from = k == 0 ? 0 : at - 512;  // chunk 0's message includes the metadata
      const Bytes want = Reference(before.data() + from, at - from, t);
      EXPECT_EQ(Bytes(page.begin() + at, page.begin() + at + l.parity), want) << "parity " << k;
      if (k + 1 == c.parityAt.size()) {
        EXPECT_EQ(last, want);
      }
      for (u32 i = 0; i < l.parity; ++i) parity_byte[at + i] = true;
    }
    for (u32 i = 0; i < c.page; ++i) {
      if (parity_byte[i]) continue;
      const bool tail = i >= c.tailAt && i < c.tailAt + l.tailBytes;
      ASSERT_EQ(page[i], tail ? l.tailValue : before[i]) << "byte " << i;
    }
    // The serial check agrees with the page, and not once a byte of the last chunk changed.
    EXPECT_TRUE(ImxRawLastChunkAgrees(l, page.data(), c.page, last.data()));
    page[c.parityAt.back() - 1] ^= 0x01;
    EXPECT_FALSE(ImxRawLastChunkAgrees(l, page.data(), c.page, last.data()));
    // Only the codec's tables stay with the host (until the codec goes).
    EXPECT_EQ(host.outstanding_allocations(), host::SimHost().outstanding_allocations() + 6u);
  }
}

// Known values: a chunk of 0xFF at t = 16; the 12-byte metadata form's chunk 0 of 0xFF; zeros
// give zeros.
TEST(ImxRawPages, KnownParity) {
  host::SimHost host;
  BCH_ECC_IMX codec(&host);
  Bytes page(4320, 0xFF);
  Bytes last(26);
  EncodeImxRawPage(codec, &host, kImxRawBch16, page.data(), 4320, last.data(), kFile);
  EXPECT_EQ(last,
            (Bytes{0xA6, 0x14, 0x08, 0x76, 0xEE, 0xFE, 0x20, 0x10, 0x9F, 0xA3, 0xC5, 0x06, 0x6D,
                   0xDB, 0xF4, 0x51, 0xBF, 0x38, 0x65, 0xF8, 0xD8, 0xC2, 0x87, 0xFB, 0xF1, 0x8B}));
  Bytes d3(2112, 0xFF);
  Bytes p13(13);
  EncodeImxRawPage(codec, &host, kImxRawBch8Meta12, d3.data(), 2112, p13.data(), kFile);
  EXPECT_EQ(Bytes(d3.begin() + 524, d3.begin() + 537),
            (Bytes{0x9C, 0xD3, 0xA4, 0xF7, 0x6B, 0xB6, 0xCD, 0xC8, 0x80, 0x0E, 0xC8, 0xFA, 0x47}));
  Bytes zeros(2112, 0);
  EncodeImxRawPage(codec, &host, kImxRawBch8, zeros.data(), 2112, p13.data(), kFile);
  EXPECT_EQ(p13, Bytes(13, 0));
  EXPECT_EQ(Bytes(zeros.begin() + 522, zeros.begin() + 535), Bytes(13, 0));
}

TEST(ImxRawPages, WhichPagesTheLayoutsFit) {
  struct Fit {
    const ImxRawLayout* layout;
    u32 page;
    bool fits;
  };
  const std::vector<Fit> fits = {
      {&kImxRawBch16, 4320, true},       {&kImxRawBch16, 4319, false},
      {&kImxRawBch16, 2112, false},      {&kImxRawBch16, 8100, true},
      {&kImxRawBch16, 8192, false},      {&kImxRawBch8, 2112, true},
      {&kImxRawBch8, 2111, false},       {&kImxRawBch8, 537, true},
      {&kImxRawBch8, 528, false},        {&kImxRawBch8, 511, false},
      {&kImxRawBch8, 8448, false},  // the raw page fits, the working buffer not
      {&kImxRawBch8Meta12, 8448, true},  {&kImxRawBch8Meta12, 2112, true},
      {&kImxRawBch8Meta12, 2111, false},
  };
  for (const Fit& f : fits)
    EXPECT_EQ(ImxRawFits(*f.layout, f.page), f.fits)
        << f.layout->meta << "/" << f.layout->parity << " on " << f.page;
}

// A working buffer the host refuses stops the encoding before the page is touched.
TEST(ImxRawPages, ARefusedBufferLeavesThePage) {
  for (const ImxRawLayout* l : {&kImxRawBch8, &kImxRawBch8Meta12}) {
    const u32 buffers = l->workBytes ? 1 : 2;
    for (u32 n = 1; n <= buffers; ++n) {
      host::SimHost host;
      BCH_ECC_IMX codec(&host);
      Bytes page(2112, 0x3C);
      u8 last[13];
      host.fail_alloc_after(n);
      const host::HostError err = ecc_test::raised(
          [&] { EncodeImxRawPage(codec, &host, *l, page.data(), 2112, last, kFile); });
      host.clear_alloc_failures();
      EXPECT_EQ(err.number, 553u);
      EXPECT_EQ(err.file, kFile);
      EXPECT_EQ(page, Bytes(2112, 0x3C));
      EXPECT_EQ(host.outstanding_allocations(), 0u);
    }
  }
}

}  // namespace
