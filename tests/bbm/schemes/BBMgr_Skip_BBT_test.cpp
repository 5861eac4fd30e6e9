// "Skip BBT": the skip layout with each socket's translation table in block 0.
#include "bbm/schemes/BBMgr_Skip_BBT.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "image_pages.h"
#include "skip_cases.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;
constexpr u32 kId = 247;

// The table pages of block 0 as the format gives them: entry n of the skip map, high byte
// first, E entries to a page's data area, all of the first `mapped` entries, 0xFF elsewhere.
std::vector<std::vector<u8>> TablePages(const std::vector<u32>& map, u32 mapped, u32 mainBytes,
                                        u32 pageBytes, u32 pages) {
  std::vector<std::vector<u8>> out(pages, std::vector<u8>(pageBytes, 0xFF));
  const u32 e = mainBytes / 2;
  for (u32 n = 0; n < mapped; ++n) {
    out[n / e][2 * (n % e)] = static_cast<u8>(map[n] >> 8);
    out[n / e][2 * (n % e) + 1] = static_cast<u8>(map[n]);
  }
  return out;
}

// 16 data bytes a page (E = 8), 8 pages a block: 35 entries fill pages 0-3 and three entries
// of page 4; 32 entries fill pages 0-3 and leave page 4 blank.
TEST(SkipBbtScheme, TablePagesPerSocket) {
  for (const u32 max : {5u, 8u}) {
    SCOPED_TRACE(max);
    SchemeHarness h({.dev_blocks = 40,
                     .img_blocks = 40,
                     .pages_per_block = 8,
                     .max_bad = max,
                     .main_words = 16,
                     .spare_words = 4});
    h.Create(kId);
    const u32 mapped = 40 - max;
    EXPECT_EQ(h.as<BBMgr_Skip_BBT>().m_mappedBlocks, mapped);
    const bbmtest::SocketLists bad = {{{}, {3}, {1, 2, 20, 39}, {5, 6, 7, 8, 9}}};
    const auto skip = skipcases::SkipMaps(bad, mapped);
    h.ExpectLayout({bad, skip, max == 5 ? Layout::kError40 : Layout::kTranslates});
    const auto dev = h.Program();
    imagepages::ExpectImagePages(h, skip, dev, [](u32 b, u32) { return b == 0; }, {8, 8, 8, 8});
    for (u32 s = 0; s < 4; ++s) {
      const auto want = TablePages(skip[s], mapped, 16, 20, 8);
      for (u32 p = 0; p < 8; ++p) EXPECT_EQ(dev[s].at({0, p}), want[p]) << s << " page " << p;
    }
  }
}

// The 2048-byte data area (E = 1024), 2048 blocks, allowance 40: page 0 entries 0-1023, page 1
// the other 984, pages 2 and 3 blank; a bad block 3 makes entry 3 the block 4.
TEST(SkipBbtScheme, TwoTablePagesOfALargePage) {
  SchemeHarness h({.dev_blocks = 2048,
                   .img_blocks = 2,
                   .pages_per_block = 4,
                   .max_bad = 40,
                   .main_words = 2048,
                   .spare_words = 64});
  h.Create(kId);
  const bbmtest::SocketLists bad = {{{}, {3}, {}, {}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  const auto skip = skipcases::SkipMaps(bad, 2008);
  for (u32 s = 0; s < 2; ++s) {
    const auto want = TablePages(skip[s], 2008, 2048, 2112, 4);
    for (u32 p = 0; p < 4; ++p) EXPECT_EQ(dev[s].at({0, p}), want[p]) << s << " page " << p;
  }
  const std::vector<u8>& first = dev[1].at({0, 0});
  EXPECT_EQ(std::vector<u8>(first.begin(), first.begin() + 10),
            (std::vector<u8>{0, 0, 0, 1, 0, 2, 0, 4, 0, 5}));
  EXPECT_EQ(dev[0].at({0, 1})[2 * 983 + 1], static_cast<u8>(2007));
  EXPECT_EQ(dev[0].at({0, 1})[2 * 984], 0xFF);
  EXPECT_EQ(h.as<BBMgr_Skip_BBT>().mapblock(), 1);
}

// The end is a 32-bit block number: from it up to the device's end the blocks are taken out,
// and an end at or past the device takes out none, also where its low 16 bits would name a
// block of the device (65546 on 12 blocks; the default end 65536 of a 65536-block device).
TEST(SkipBbtScheme, SpecialPartitionEndDeselectsTheBlocksFromIt) {
  struct Case {
    u32 dev_blocks;
    std::optional<u32> end;
    u32 programmed;  // image blocks programmed: those below the end
  };
  const Case cases[] = {
      {12, std::nullopt, 10}, {12, 9, 9}, {12, 12, 10}, {12, 65546, 10}, {65536, std::nullopt, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dev_blocks << " blocks, end " << c.end.value_or(~0u));
    const bool large = c.dev_blocks > 12;
    SchemeHarness h({.dev_blocks = c.dev_blocks,
                     .img_blocks = large ? 4u : 12u,
                     .pages_per_block = large ? 64u : 2u,
                     .max_bad = large ? 40u : 2u,
                     .main_words = large ? 2048u : 16u,
                     .spare_words = large ? 64u : 4u});
    if (c.end) h.host().set_param("Special partition end block", *c.end);
    h.Create(kId);
    EXPECT_EQ(h.as<BBMgr_Skip_BBT>().m_specialEnd, c.end.value_or(c.dev_blocks));
    std::vector<std::string> log;
    for (u32 b = c.end.value_or(c.dev_blocks); b < c.dev_blocks; ++b)
      log.push_back("1:" + std::to_string(b) + ":0");
    log.insert(log.end(), {"1:0:1", "done"});
    EXPECT_EQ(h.BlockSelectLog(), log);
    ASSERT_FALSE(h.Scan({}));
    const auto dev = h.Program();
    const auto skip = skipcases::SkipMaps({}, c.programmed);
    const std::size_t table = large ? 64 : 2;
    imagepages::ExpectImagePages(h, skip, dev, [](u32 b, u32) { return b == 0; },
                                 {table, table, table, table});
  }
}

TEST(SkipBbtScheme, TablesThatCannotBeWrittenAreRefused) {
  struct Case {
    bbmtest::Geometry g;
    std::string text;
  };
  const Case cases[] = {
      {{.dev_blocks = 64,
        .img_blocks = 64,
        .pages_per_block = 4,
        .max_bad = 4,
        .main_words = 16,
        .spare_words = 4},
       "Skip BBT: a table of 60 entries does not fit the 4 pages of block 0"},
      {{.dev_blocks = 70000,
        .img_blocks = 4,
        .pages_per_block = 64,
        .max_bad = 40,
        .main_words = 2048,
        .spare_words = 64},
       "Skip BBT: 70000 blocks do not fit 16-bit table entries"},
      {{.dev_blocks = 8, .img_blocks = 8, .max_bad = 8},
       "Skip BBT: the bad block allowance leaves no block mapped"},
  };
  for (const Case& c : cases) {
    SchemeHarness h(c.g);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  SchemeHarness h({.dev_blocks = 64, .main_words = 512});
  h.host().fail_alloc_at_least(100);
  h.ExpectError([&] { h.Create(kId); }, 553, "Allocation of BBT buffers Failed.");
}

}  // namespace
