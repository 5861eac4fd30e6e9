// The Samsung Windows CE style scheme: the table block at the top of each socket, replacements
// counted downwards, the fix-up table with its spare copy and code, and the shifted image pages.
#include "bbm/schemes/BBMgr_SamMS.h"

#include <gtest/gtest.h>

#include <numeric>

#include "bbm/ecc/ecc_reference.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Bytes = std::vector<u8>;

constexpr u32 kSamMS = 16;
// 300 blocks of 4 pages, 16-bit bus, 256 + 8 words: 290 image blocks, logical 289 the table.
const Geometry kGeo{.dev_blocks = 300,
                    .img_blocks = 300,
                    .pages_per_block = 4,
                    .max_bad = 10,
                    .main_words = 256,
                    .spare_words = 8,
                    .bus_width = 16};
constexpr u32 kTable = 289;

// Socket 1's top block is bad: the table goes one block down.
const SocketLists kBad = {{{5}, {5, 299}, {5, 298}, {}}};
struct Expect {
  u32 tableBlock, fixCount;
  std::vector<std::pair<u32, u32>> entries;  // (bad block, replacement)
};
const Expect kExpect[4] = {
    {299, 1, {{5, 298}}},
    // The top block counts twice: in the top walk and as a listed block.
    {298, 3, {{5, 297}, {299, 296}}},
    // Block 5's first candidate is bad.
    {299, 3, {{5, 297}, {298, 296}}},
    {299, 0, {}},
};

std::vector<u32> Map(const Expect& e) {
  std::vector<u32> m(kTable + 1);
  std::iota(m.begin(), m.end(), 0u);
  for (auto [bad, repl] : e.entries)
    if (bad < kTable) m[bad] = repl;
  m[kTable] = e.tableBlock;
  return m;
}

// make_ecc_512 from the parity definition: not complemented, byte 0's low half rearranged.
Bytes MakeEcc512(const u8* d) {
  Bytes b = ecc_ref::hamming512_bytes(ecc_ref::hamming_parities(d, 512));
  const u8 lo = b[0];
  b[0] = static_cast<u8>((lo & 0xF0) | (((lo >> 2) & 1) << 3) | (((lo >> 3) & 1) << 2) |
                         ((lo & 1) << 1) | ((lo >> 1) & 1));
  return b;
}

// The harness's image is what the host holds: the scheme reads its first page at Initialize.
void Create(SchemeHarness& h) {
  h.image();
  h.Create(kSamMS);
}

// The fix-up table buffer as the format states it (3 pages of 528 bytes).
Bytes Table(const Expect& e, const Bytes& header) {
  Bytes t(528 * 3, 0xFF);
  auto put16 = [&](std::size_t at, u32 v) {
    t[at] = static_cast<u8>(v);
    t[at + 1] = static_cast<u8>(v >> 8);
  };
  put16(0, e.fixCount);
  for (u32 l = 0; l < 300; ++l) {
    u32 v = 0xFFFF;
    for (auto [bad, repl] : e.entries)
      if (bad == l) v = repl;
    put16(2 + 2 * (l + (l + 1) / 256 * 8), v);
  }
  // The first page is full (count and entries 0..254): its spare area from byte 512, with the
  // code of the page's bytes 0-511 as programmed, the count included.
  std::copy(header.begin() + 512, header.end(), t.begin() + 512);
  const Bytes code = MakeEcc512(t.data());
  std::copy(code.begin(), code.end(), t.begin() + 520);
  return t;
}

TEST(SamMsScheme, LayoutPerSocket) {
  SchemeHarness h(kGeo);
  Create(h);
  h.ExpectLayout({kBad,
                  {{Map(kExpect[0]), Map(kExpect[1]), Map(kExpect[2]), Map(kExpect[3])}},
                  Layout::kTranslates});
  EXPECT_EQ(h.scheme().NumBlocksReadGet(), 290u);
}

TEST(SamMsScheme, TableBlockAndShiftedPagesByteForByte) {
  SchemeHarness h(kGeo);
  Create(h);
  ASSERT_FALSE(h.Scan(kBad));
  const auto dev = h.Program();
  const Bytes header = h.ImagePage(0, 0);
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const Expect& e = kExpect[s];
    const Bytes table = Table(e, header);
    auto& x = h.as<BBMgr_SamMS>();
    EXPECT_EQ(x.m_smfix[s].tableBlock, e.tableBlock);
    EXPECT_EQ(x.m_smfix[s].fixCount, e.fixCount);
    // The table block holds the header page, then the table.
    EXPECT_EQ(dev[s].at({e.tableBlock, 0}), header);
    for (u32 k = 1; k < 4; ++k) {
      const Bytes& got = dev[s].at({e.tableBlock, k});
      const Bytes want(table.begin() + 528 * (k - 1), table.begin() + 528 * k);
      const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
      EXPECT_TRUE(got == want) << "table page " << k << " differs at byte "
                               << (diff.first - got.begin());
    }
    // Every other page moves one image page down: page 3 of block 7 is image page 7 * 4 + 4;
    // block 288, next to the table block, is the image's and nothing of it is lost.
    EXPECT_EQ(dev[s].at({7, 3}), h.ImagePage(8, 0));
    EXPECT_EQ(dev[s].at({7, 1}), h.ImagePage(7, 2));
    EXPECT_EQ(dev[s].at({288, 3}), h.ImagePage(289, 0));
    EXPECT_EQ(dev[s].at({Map(e)[5], 0}), h.ImagePage(5, 1));
  }
}

TEST(SamMsScheme, TheLastPageOfACallComesFromTheHost) {
  SchemeHarness h({.dev_blocks = 300,
                   .img_blocks = 100,
                   .pages_per_block = 4,
                   .max_bad = 10,
                   .main_words = 256,
                   .spare_words = 8,
                   .bus_width = 16});
  Create(h);
  ASSERT_FALSE(h.Scan({}));
  ImagePageInfo info = h.Window();
  info.firstBlock = 5;
  info.blockCount = 6;  // blocks 5 .. 10
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::per_socket;
  u8* data[4] = {};
  h.scheme().PageDataGet(10, 3, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
  EXPECT_EQ(Bytes(data[2], data[2] + 528), h.ImagePage(11, 0));
  EXPECT_EQ(data[0], h.as<BBMgr_SamMS>().m_next_page_p.get());
  // Past the image's end there is no page: the last page of the image's last block stays erased.
  info.firstBlock = 99;
  info.blockCount = 1;
  h.scheme().PageDataGet(99, 3, mode, data, info);
  EXPECT_EQ(data[0], nullptr);
  EXPECT_EQ(data[3], nullptr);
  // A host that delivers less than the page is an error, not stale data.
  h.host().image().resize(528 * 4 * 11 + 100);
  info.firstBlock = 5;
  info.blockCount = 6;
  h.ExpectError([&] { h.scheme().PageDataGet(10, 3, mode, data, info); }, 553,
                "Image page 44: ImageBufGet delivered 100 of 528 bytes");
}

TEST(SamMsScheme, TooManyBadBlocksFailTheSocket) {
  SchemeHarness h({.dev_blocks = 300,
                   .img_blocks = 300,
                   .pages_per_block = 4,
                   .max_bad = 3,
                   .main_words = 256,
                   .spare_words = 8,
                   .bus_width = 16});
  Create(h);
  h.host().socket_fail_answer = false;
  // Socket 0: the top walk alone reaches the allowance; socket 2: the replacements do.
  EXPECT_TRUE(h.Scan({{{297, 298, 299}, {}, {1, 295, 296}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains("Number of bad blocks exceeds maximum on dut4"));
  EXPECT_TRUE(h.host().log_contains("Number of bad blocks exceeds maximum on dut2"));
}

TEST(SamMsScheme, GeometriesTheTableDoesNotFitAreRefused) {
  struct Case {
    const char* what;
    Geometry g;
    const char* text;
  };
  const std::vector<Case> cases = {
      // 16-bit block numbers cannot name the blocks of a larger device.
      {"65537 blocks",
       {.dev_blocks = 65537,
        .img_blocks = 4,
        .max_bad = 10,
        .main_words = 256,
        .spare_words = 8,
        .bus_width = 16},
       "The bad block fix-up table of 65537 blocks does not fit a block of 4 pages of 528 "
       "bytes"},
      // Two pages per block leave one table page of 528 bytes for 300 entries.
      {"one table page",
       {.dev_blocks = 300,
        .img_blocks = 4,
        .pages_per_block = 2,
        .max_bad = 10,
        .main_words = 256,
        .spare_words = 8,
        .bus_width = 16},
       "The bad block fix-up table of 300 blocks does not fit a block of 2 pages of 528 bytes"},
      // Four spare words cannot take the code at spare bytes 8-10.
      {"short spare",
       {.dev_blocks = 300,
        .img_blocks = 4,
        .max_bad = 10,
        .main_words = 256,
        .spare_words = 4,
        .bus_width = 16},
       "The bad block fix-up table of 300 blocks does not fit a block of 4 pages of 520 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.g);
    h.ExpectError([&] { Create(h); }, 553, c.text);
    EXPECT_EQ(h.host().outstanding_allocations(), 0u);
    u32 phys[4] = {};
    h.ExpectError([&] { h.scheme().BlockNumTranslate(1, phys); }, 32, "not intialized");
  }
  // Page 0 of the image must come whole.
  SchemeHarness h(kGeo);
  h.image().resize(100);
  h.ExpectError([&] { h.Create(kSamMS); }, 553,
                "Image page 0: ImageBufGet delivered 100 of 528 bytes");
  // A table page beyond the block.
  SchemeHarness h2(kGeo);
  Create(h2);
  ASSERT_FALSE(h2.Scan({}));
  ImagePageInfo info = h2.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  h2.ExpectError([&] { h2.scheme().PageDataGet(kTable, 4, mode, data, info); }, 553, "Bad pBFFI");
}

}  // namespace
