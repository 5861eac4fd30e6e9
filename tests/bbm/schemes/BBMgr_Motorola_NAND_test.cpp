// "Motorola NAND": the remapping and table placement per socket, the block flags, the BBT and
// BBM pages with their codes and markers on both bus widths, the mark list and the refusals.
#include "bbm/schemes/BBMgr_Motorola_NAND.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "bbm/ecc/position_parity.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Bytes = std::vector<u8>;
constexpr u32 kId = 174;
constexpr u32 kNone = 0xFFFFFFFFu;

// 64 blocks, 8 reserved: reserveLimit 55, reserve area from 51, table image blocks 51..55.
const Geometry kLarge{.dev_blocks = 64,
                      .img_blocks = 64,
                      .pages_per_block = 2,
                      .max_bad = 8,
                      .main_words = 2048,
                      .spare_words = 64};
// The same device with an image of 40 blocks: tableEnd 32, table image blocks 27..31.
const Geometry kShort{.dev_blocks = 64,
                      .img_blocks = 40,
                      .pages_per_block = 2,
                      .max_bad = 8,
                      .main_words = 2048,
                      .spare_words = 64};

// Image blocks 0 .. user - 1 on themselves with `moved` replaced, then the five table blocks.
std::vector<u32> Map(u32 user, std::vector<std::pair<u32, u32>> moved, std::vector<u32> tables,
                     u32 none = 0) {
  std::vector<u32> m(user);
  std::iota(m.begin(), m.end(), 0u);
  for (auto [b, r] : moved) m[b] = r;
  m.insert(m.end(), tables.begin(), tables.end());
  m.insert(m.end(), none, kNone);
  return m;
}

TEST(MotorolaNandScheme, RemapsIntoTheReserveAndPlacesTheTablesFromTheTop) {
  SchemeHarness h(kLarge);
  h.Create(kId);
  h.ExpectLayout({{{{}, {10, 60}, {5, 20, 52}, {3, 51, 63}}},
                  {{Map(51, {}, {63, 62, 61, 60, 59}), Map(51, {{10, 51}}, {63, 62, 61, 59, 58}),
                    // The third bad block is the third entry: the reserve's third good block.
                    Map(51, {{5, 51}, {20, 53}}, {63, 62, 61, 60, 59}),
                    Map(51, {{3, 52}}, {62, 61, 60, 59, 58})}},
                  Layout::kTranslates});

  // An image shorter than the device: the table blocks follow the user area, image blocks
  // from tableEnd on have no block.
  SchemeHarness h2(kShort);
  h2.Create(kId);
  EXPECT_EQ(h2.scheme().NumBlocksProgGet(), 40u);
  h2.ExpectLayout(
      {{{{7}, {}, {}, {}}},
       {{Map(27, {{7, 51}}, {63, 62, 61, 60, 59}, 8), Map(27, {}, {63, 62, 61, 60, 59}, 8),
         Map(27, {}, {63, 62, 61, 60, 59}, 8), Map(27, {}, {63, 62, 61, 60, 59}, 8)}}});
}

TEST(MotorolaNandScheme, FlagsTheTableBlocksAndTheTail) {
  SchemeHarness h(kLarge);
  h.Create(kId);
  const std::size_t before = h.BlockSelectLog().size();
  ASSERT_FALSE(h.Scan({}));
  std::vector<std::string> want;
  for (u32 b = 51; b < 56; ++b) want.push_back("1:" + std::to_string(b) + ":1");
  for (u32 b = 56; b < 64; ++b)
    want.insert(want.end(), {"0:" + std::to_string(b) + ":1", "1:" + std::to_string(b) + ":0"});
  want.push_back("done");
  EXPECT_EQ(std::vector<std::string>(h.BlockSelectLog().begin() + before, h.BlockSelectLog().end()),
            want);

  // An image shorter than the device (kShort): the image's own last 8 blocks (32..39), which get no
  // block, are taken off the program list after the device's tail, so nothing selected goes
  // unwritten.
  SchemeHarness hs(kShort);
  hs.Create(kId);
  const std::size_t beforeShort = hs.BlockSelectLog().size();
  ASSERT_FALSE(hs.Scan({}));
  want.clear();
  for (u32 b = 27; b < 32; ++b) want.push_back("1:" + std::to_string(b) + ":1");
  for (u32 b = 56; b < 64; ++b)
    want.insert(want.end(), {"0:" + std::to_string(b) + ":1", "1:" + std::to_string(b) + ":0"});
  for (u32 b = 32; b < 40; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  want.push_back("done");
  EXPECT_EQ(std::vector<std::string>(hs.BlockSelectLog().begin() + beforeShort,
                                     hs.BlockSelectLog().end()),
            want);
  for (u32 b = 0; b < 40; ++b) EXPECT_EQ(hs.host().BlockSelected(1, b), b < 32) << b;

  // When the base checks stop the power-up: no flag and no table, the commit still made.
  SchemeHarness h2(kLarge);
  h2.Create(kId);
  h2.host().socket_fail_answer = false;
  const std::size_t before2 = h2.BlockSelectLog().size();
  EXPECT_TRUE(h2.Scan({{{0}, {}, {}, {}}}));
  EXPECT_EQ(
      std::vector<std::string>(h2.BlockSelectLog().begin() + before2, h2.BlockSelectLog().end()),
      std::vector<std::string>{"done"});
}

// The expected table pages of one socket, written from the data model.
struct Tables {
  std::vector<Bytes> bbt, bbm;  // whole pages, spare 0xFF
};
Tables ExpectedTables(const Geometry& g, const std::vector<std::pair<u32, u32>>& bad,
                      u32 reserveStart) {
  const u32 main = g.main_words * g.word_bytes();
  const u32 bbtPages = (g.dev_blocks + 4 * main - 1) / (4 * main);
  const u32 q = 2 * g.dev_blocks / main;
  const u32 bbmPages = q + (q < 1024 && g.main_words > 512 ? 1 : 0);
  Tables t{std::vector<Bytes>(bbtPages, Bytes(g.page_bytes(), 0xFF)),
           std::vector<Bytes>(bbmPages, Bytes(g.page_bytes(), 0xFF))};
  for (auto [b, repl] : bad) {
    // Two bits per block, four blocks a byte; on a 16-bit bus eight a word, high byte first.
    const u32 unit = g.bus_width == 16 ? 8 : 4;
    const u32 bit = 2 * (b % unit);
    const u32 word = b / unit * g.word_bytes();
    u32 byte = word % main;
    if (g.bus_width == 16) byte += bit < 8 ? 1 : 0;
    t.bbt[word / main][byte] &= static_cast<u8>(~(3u << (bit % 8)));
    if (repl == kNone) continue;
    const u16 v = static_cast<u16>(repl - reserveStart);
    Bytes& page = t.bbm[2 * b / main];
    const u32 at = 2 * b % main;
    page[at] = static_cast<u8>(g.bus_width == 16 ? v >> 8 : v);
    page[at + 1] = static_cast<u8>(g.bus_width == 16 ? v : v >> 8);
  }
  return t;
}

// The page as programmed: the codes from spare byte 40, and on page 0 spare byte 1 and the
// marker.
Bytes Finished(Bytes page, const Geometry& g, u32 pageNo, const std::string& marker) {
  const u32 main = g.main_words * g.word_bytes();
  const u32 chunks = main / 512;
  std::vector<Bytes> code(chunks, Bytes(3));
  for (u32 j = 0; j < chunks; ++j)
    ECC_Hamming_3BYTE(page.data() + 512 * j, code[j].data(), static_cast<u8>(g.word_bytes()));
  for (u32 j = 0; j < chunks; ++j) {
    if (g.bus_width == 8) {
      std::copy(code[j].begin(), code[j].end(), page.begin() + main + 40 + 3 * j);
    } else if (j % 2 == 0) {
      const Bytes& e = code[j];
      const Bytes& f = code[j + 1];
      const Bytes laid = {e[1], e[0], f[0], e[2], f[2], f[1]};
      std::copy(laid.begin(), laid.end(), page.begin() + main + 40 + 3 * j);
    }
  }
  if (pageNo == 0) {
    page[main + 1] = 0x00;
    std::copy(marker.begin(), marker.end(), page.end() - 4);
  }
  return page;
}

TEST(MotorolaNandScheme, TablePagesByteForByteOnBothBuses) {
  const Geometry g8 = kLarge;
  Geometry g16 = kLarge;
  g16.main_words = 1024;
  g16.spare_words = 32;
  g16.bus_width = 16;
  // 1024 blocks of 512-word pages on a 16-bit bus: two BBM pages, one BBT page.
  const Geometry g16b{.dev_blocks = 1024,
                      .img_blocks = 1024,
                      .pages_per_block = 4,
                      .max_bad = 8,
                      .main_words = 512,
                      .spare_words = 32,
                      .bus_width = 16};
  for (const Geometry& g : {g8, g16, g16b}) {
    SCOPED_TRACE(testing::Message() << g.main_words << "x" << int{g.bus_width});
    const u32 d = g.dev_blocks;
    const u32 reserve = d - g.max_bad - 5;
    SchemeHarness h(g);
    h.Create(kId);
    // Socket 1: a user block (replaced), a tail block (table only); socket 2: blocks in
    // every nibble of a BBT word and a bad reserve block.
    const SocketLists bad = {{{}, {10, d - 4}, {1, 2, 3, 4, 5, 6, 7, reserve}, {}}};
    ASSERT_FALSE(h.Scan(bad));
    const auto map = h.Translation();
    const auto dev = h.Program();
    const std::vector<std::vector<std::pair<u32, u32>>> entries = {{},
                                                                   {{10, reserve}, {d - 4, kNone}},
                                                                   {{1, reserve + 1},
                                                                    {2, reserve + 2},
                                                                    {3, reserve + 3},
                                                                    {4, reserve + 4},
                                                                    {5, reserve + 5},
                                                                    {6, reserve + 6},
                                                                    {7, reserve + 7},
                                                                    {reserve, kNone}},
                                                                   {}};
    const char* markers[5] = {"fN0i", "bB0t", "t1Bb", "bB0m", "m1Bb"};
    for (u32 s = 0; s < 4; ++s) {
      SCOPED_TRACE(s);
      const Tables t = ExpectedTables(g, entries[s], reserve);
      for (u32 k = 0; k < 5; ++k) {
        const std::vector<Bytes>& pages = k < 3 ? t.bbt : t.bbm;
        const u32 blk = map[s][reserve + k];
        for (u32 p = 0; p < g.pages_per_block; ++p) {
          SCOPED_TRACE(testing::Message() << "table " << k << " page " << p);
          // Pages past the table's own are blank, without codes.
          EXPECT_EQ(dev[s].at({blk, p}), p < pages.size() ? Finished(pages[p], g, p, markers[k])
                                                          : Bytes(g.page_bytes(), 0xFF));
        }
      }
    }
  }
}

TEST(MotorolaNandScheme, TheStatedCaseOnA1024BlockDevice) {
  SchemeHarness h({.dev_blocks = 1024,
                   .img_blocks = 1024,
                   .pages_per_block = 2,
                   .max_bad = 20,
                   .main_words = 2048,
                   .spare_words = 64});
  auto& x = h.Create(kId);
  auto& m = dynamic_cast<BBMgr_Motorola_NAND&>(x);
  EXPECT_EQ(m.reserveLimit, 1003u);
  EXPECT_EQ(m.bbtPages, 1u);
  EXPECT_EQ(m.markerLength, 4u);
  ASSERT_FALSE(h.Scan({{{10, 1000}, {}, {}, {}}}));
  u32 phys[4] = {};
  m.BlockNumTranslate(10, phys);
  EXPECT_EQ(phys[0], 999u);
  m.BlockNumTranslate(999, phys);
  EXPECT_EQ(phys[0], 1023u);
  EXPECT_EQ(m.bbmImage[0][20], 0x00);
  EXPECT_EQ(m.bbmImage[0][21], 0x00);
  EXPECT_EQ(m.bbtImage[0][250], 0xFC);
  EXPECT_EQ(m.bbmImage[1][20], 0xFF);
}

TEST(MotorolaNandScheme, MarkListByBusAndParameters) {
  const auto codes = [](std::vector<std::pair<u32, u16>> set) {
    std::vector<u16> v(64, 0);
    v[63] = 15;
    for (auto [i, c] : set) v[i] = c;
    return v;
  };
  struct Case {
    u8 bus;
    u32 mainWords;
    u32 valid, offset, masks;
    std::vector<u16> want;
  } cases[] = {
      {8, 2048, 0, 0, 0, codes({{0, 3}})},
      {8, 512, 1, 7, 0, codes({{0, 3}, {5, 3}, {7, 3}})},
      {16, 1024, 1, 2, 0, codes({{0, 1}, {2, 1}})},
      {16, 1024, 1, 2, 1, codes({{0, 3}, {2, 3}})},
      {16, 1024, 1, 2, 2, codes({{0, 5}, {2, 5}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.bus} << " " << c.mainWords << " " << c.masks);
    SchemeHarness h({.dev_blocks = 256,
                     .img_blocks = 256,
                     .max_bad = 8,
                     .main_words = c.mainWords,
                     .spare_words = 64,
                     .bus_width = c.bus});
    h.host().set_param("Special BB Mark Valid", c.valid);
    h.host().set_param("Bad Block Marker Offset", c.offset);
    h.host().set_param("Bad Block Mark Masks", c.masks);
    h.Create(kId);
    EXPECT_EQ(h.SpecialMarks(), c.want);
    const u16* list = h.scheme().GetSpecialBBmark();
    h.scheme().Initialize();
    EXPECT_EQ(h.scheme().GetSpecialBBmark(), list) << "made once per object";
  }
  SchemeHarness h(kLarge);
  h.host().set_param("Special BB Mark Valid", 1);
  h.host().set_param("Bad Block Marker Offset", 63);
  EXPECT_EQ(bbmtest::CatchHostError([&] { h.Create(kId); }).number, 553u);
}

TEST(MotorolaNandScheme, RefusesLayoutsItsTablesCannotHold) {
  struct Case {
    Geometry g;
    u32 error;
    std::string text;
  } cases[] = {
      {{.dev_blocks = 1000, .img_blocks = 1000, .main_words = 512, .spare_words = 64},
       553,
       "The block map of 3 pages does not cover the 1000 blocks of the device"},
      {{.dev_blocks = 256, .img_blocks = 256, .main_words = 512, .spare_words = 16},
       553,
       "The table codes of 1 chunks do not fit a spare area of 16 bytes"},
      {{.dev_blocks = 256,
        .img_blocks = 256,
        .main_words = 256,
        .spare_words = 32,
        .bus_width = 16},
       553,
       "The table codes of a 16-bit bus need chunk pairs; a page holds 1"},
      {{.dev_blocks = 64, .img_blocks = 12, .max_bad = 8, .main_words = 2048, .spare_words = 64},
       553,
       "An image of 12 blocks does not hold the 5 table blocks below the 8 reserved blocks"},
      {{.dev_blocks = 64, .img_blocks = 65, .main_words = 2048, .spare_words = 64},
       553,
       "Image blks exceed device blks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(c.g);
    h.ExpectError([&] { h.Create(kId); }, c.error, c.text);
  }
  SchemeHarness h({.dev_blocks = 16384,
                   .img_blocks = 16384,
                   .pages_per_block = 2,
                   .max_bad = 8,
                   .main_words = 2048,
                   .spare_words = 64});
  h.Create(kId);
  h.ExpectError([&] { h.Scan({}); }, 553, "BBM table is larger than one block");
}

}  // namespace
