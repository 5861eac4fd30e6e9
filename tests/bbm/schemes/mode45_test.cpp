// The Techsonic Mode4 and Mode5 schemes: table pages, block counts, translation and selection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bbm/schemes/BBMgr_MODE4.h"
#include "bbm/schemes/BBMgr_MODE5.h"
#include "platform/ose/ose.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::CatchHostError;
using bbmtest::Geometry;
using bbmtest::SchemeHarness;

// Scheme ids as SchemeHarness::Create takes them. They double as the test parameter, and the
// choices below test for kMode4 and treat anything else as Mode5, so a third id would need its own
// branch in each of them.
constexpr u32 kMode4 = 53;
constexpr u32 kMode5 = 72;

// The table page as the format states it, written out field by field.
std::vector<u8> ExpectedTable(u32 id, const std::vector<u32>& bad, u32 table_bytes,
                              u32 buffer_bytes) {
  // Both signatures are 13 characters long, so with the three bytes after them the count starts at
  // byte 16 in either mode. The block list then starts at byte 19 in Mode4 and at byte 20 in
  // Mode5, whose count is one byte wider.
  const std::string sig = id == kMode4 ? "NAND128MMODE4" : "NAND002GMODE5";
  std::vector<u8> v(sig.begin(), sig.end());
  v.insert(v.end(), {0x00, 0xFF, 0xFF});
  // The stored count is one more than the number of listed blocks: an empty list stores 1, never
  // 0.
  const u32 count = static_cast<u32>(bad.size()) + 1;
  v.push_back(static_cast<u8>(count & 0xFF));
  if (id == kMode5) v.push_back(static_cast<u8>(count >> 8));
  v.insert(v.end(), {0x00, 0x00});
  // Two bytes per block, low byte first: block 300 (0x12C) becomes 2C 01.
  for (u32 b : bad) v.insert(v.end(), {static_cast<u8>(b & 0xFF), static_cast<u8>(b >> 8)});
  // Checked before the resize below, which would otherwise cut an overlong table to size and hide
  // the mistake.
  EXPECT_LE(v.size(), table_bytes);
  v.resize(table_bytes, 0xFF);
  v.resize(buffer_bytes, 0xFF);
  return v;
}

// The parameter is the scheme id, so each TEST_P runs once per mode.
class TableScheme : public ::testing::TestWithParam<u32> {};
INSTANTIATE_TEST_SUITE_P(Mode4And5, TableScheme, ::testing::Values(kMode4, kMode5),
                         [](const auto& info) { return info.param == kMode4 ? "Mode4" : "Mode5"; });

TEST_P(TableScheme, EmptyListGivesTheBareHeader) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 8, .max_bad = 4});
  h.Create(GetParam());
  ASSERT_FALSE(h.Scan({}));
  const auto dev = h.Program();
  const std::vector<u8>& page = dev[0].at({0, 0});
  // The headers are spelled out as literals so that this test does not lean on ExpectedTable. The
  // closing 0xFF is already padding: it sits where the first listed block would start.
  const std::vector<u8> head4 = {'N', 'A', 'N', 'D',  '1',  '2',  '8',  'M',  'M',  'O',
                                 'D', 'E', '4', 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0xFF};
  const std::vector<u8> head5 = {'N', 'A', 'N',  'D',  '0',  '0',  '2',  'G',  'M',  'O', 'D',
                                 'E', '5', 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0xFF};
  const auto& head = GetParam() == kMode4 ? head4 : head5;
  ASSERT_EQ(page.size(), 528u);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), page.begin()));
  for (std::size_t i = head.size(); i < page.size(); ++i) ASSERT_EQ(page[i], 0xFF) << i;
}

TEST_P(TableScheme, EverySocketGetsItsOwnTableInEveryPageOfItsFirstGoodBlock) {
  SchemeHarness h({.dev_blocks = 1024, .img_blocks = 12, .max_bad = 6});
  h.Create(GetParam());
  // Blocks 300 and 0x1FF need the high byte of a list entry, and socket 3 uses up the whole
  // allowance of 6.
  const bbmtest::SocketLists bad = {{{}, {1, 300, 0x1FF}, {2, 3}, {1, 2, 3, 4, 5, 6}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  // No list contains block 0, so the table lands there on all four sockets; a list with block 0 in
  // it would need a different entry here.
  const u32 first_good[4] = {0, 0, 0, 0};
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const auto want = ExpectedTable(GetParam(), bad[s], 528, 528);
    for (u32 p = 0; p < 4; ++p) EXPECT_EQ(dev[s].at({first_good[s], p}), want) << p;
  }
  // Image block 0 follows the table, in the second good block.
  EXPECT_EQ(dev[1].at({2, 0}), h.ImagePage(0, 0));
  // Socket 2 has blocks 2 and 3 bad, so its second good block is 1; socket 3 below loses 1 to 6
  // and goes on at 7.
  EXPECT_EQ(dev[2].at({1, 3}), h.ImagePage(0, 3));
  EXPECT_EQ(dev[3].at({7, 1}), h.ImagePage(0, 1));
}

TEST_P(TableScheme, SixteenBitBusFillsTheWholeBuffer) {
  // 256 + 8 words: the table takes 264 bytes of the 528-byte buffer; the rest is 0xFF too.
  SchemeHarness h({.dev_blocks = 64,
                   .img_blocks = 8,
                   .max_bad = 4,
                   .main_words = 256,
                   .spare_words = 8,
                   .bus_width = 16});
  h.Create(GetParam());
  ASSERT_FALSE(h.Scan({{{9, 0x20}, {}, {}, {}}}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({0, 2}), ExpectedTable(GetParam(), {9, 0x20}, 264, 528));
}

TEST_P(TableScheme, TableTooLargeForThePageIsRefused) {
  // 16 + 8 bytes: room for two listed blocks, not three.
  SchemeHarness h(
      {.dev_blocks = 64, .img_blocks = 8, .max_bad = 4, .main_words = 16, .spare_words = 8});
  // A page holds 24 bytes. Two blocks take 19 + 4 = 23 bytes in Mode4 and exactly 24 in Mode5; a
  // third makes 25 and 26. Three bad blocks are still within the allowance of 4, so the refusal
  // comes from the table size alone, and it comes during the scan, before anything is programmed.
  h.Create(GetParam());
  ASSERT_FALSE(h.Scan({{{}, {}, {5, 6}, {}}}));
  const auto e = CatchHostError([&] { h.Scan({{{}, {}, {5, 6, 7}, {}}}); });
  EXPECT_EQ(e.number, 553u);
  EXPECT_EQ(e.text, "Too many bad blocks for the bad block table page on Skt2");
  EXPECT_EQ(e.file, GetParam() == kMode4 ? "..\\BBMgr_MODE4" : "..\\BBMgr_MODE5");
}

TEST_P(TableScheme, CountFieldWidth) {
  // 255 listed blocks: count + 1 = 256 keeps only its low byte in Mode4.
  SchemeHarness h({.dev_blocks = 1024, .img_blocks = 4, .max_bad = 300, .main_words = 1024});
  h.Create(GetParam());
  std::vector<u32> bad;
  for (u32 b = 700; b < 955; ++b) bad.push_back(b);
  ASSERT_FALSE(h.Scan({{bad, {}, {}, {}}}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({0, 0}), ExpectedTable(GetParam(), bad, 1040, 1040));
  // Byte 16 is zero in both modes, being the low byte of 256. Mode5 keeps the 01 in byte 17, which
  // the whole-page comparison above covers.
  EXPECT_EQ(dev[0].at({0, 0})[16], 0x00);
}

TEST_P(TableScheme, FailedBaseChecksLeaveTheTablesAsTheyWere) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 8, .max_bad = 4});
  h.Create(GetParam());
  ASSERT_FALSE(h.Scan({{{7}, {}, {}, {}}}));
  // With this answer the failing scan returns true instead of going on.
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{0, 9}, {}, {}, {}}}));  // block 0 bad: the host stops
  auto& x = h.scheme();
  u8* data[4] = {};
  // Starts as the value not expected, so per_socket can only come from the call.
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  ImagePageInfo info = h.Window();
  // Without an offset the last block to program is the table block. Its data must still list block
  // 7 from the first scan, not 0 and 9 from the stopped one.
  h.scheme().PageDataGet(x.NumBlocksProgGet() - 1, 0, mode, data, info);
  ASSERT_EQ(mode, BadBlockMgr::per_socket);
  const auto want = ExpectedTable(GetParam(), {7}, 528, 528);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), data[0]));
}

TEST_P(TableScheme, PageRangeErrors) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 8, .max_bad = 4});
  auto& x = h.Create(GetParam());
  ImagePageInfo info = h.Window();
  u8* data[4];
  BadBlockMgr::DATA_MODE_E mode;
  const u32 n = x.NumBlocksProgGet();
  // Each pair breaks one limit and keeps the other index valid, so the block check and the page
  // check are exercised separately.
  for (auto [blk, page] : {std::pair<u32, u32>{n + 1, 0}, {0, 5}}) {
    const auto e = CatchHostError([&] { x.PageDataGet(blk, page, mode, data, info); });
    EXPECT_EQ(e.number, 40u);
    EXPECT_EQ(e.file, GetParam() == kMode4 ? "..\\BBMgr_MODE4" : "..\\BBMgr_MODE5");
    EXPECT_EQ(e.text, "");
  }
}

TEST_P(TableScheme, DestructorLines) {
  SchemeHarness h;
  h.Create(GetParam());
  // Drops what creation printed, leaving the destructor lines, which run from the derived class to
  // its bases.
  ose::console_clear();
  h.Destroy();
  EXPECT_EQ(ose::console_text(), std::string(GetParam() == kMode4 ? "BBMgr_MODE4" : "BBMgr_MODE5") +
                                     ": dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
}

// ---- counts and translation ---------------------------------------------------------------------

struct LayoutCase {
  u32 id;
  // Zero selects the layout with a table block; any other value used here shifts the image and
  // leaves the table out.
  u32 k;  // "device blocks offset"
  u32 img;
  // For a 64-block image without offset, 60 blocks are readable and the table makes 61 to program;
  // with K = 3 both counts are 57.
  u32 prog, read;
  std::vector<u32> phys0;  // socket 0 (bad blocks 1 and 2): logical 0 .. 2 and the last block
  std::vector<u32> phys1;  // socket 1 (no bad blocks)
};

TEST(TableSchemeLayout, CountsAndTranslation) {
  // 64 blocks, allowance 4: available = 60 - K.
  const std::vector<LayoutCase> cases = {
      // Mode4, K = 0: the table block N - 1 = 20 goes to the first good block.
      {kMode4, 0, 20, 21, 20, {3, 4, 5, 0}, {1, 2, 3, 0}},
      {kMode4, 0, 64, 61, 60, {3, 4, 5, 0}, {1, 2, 3, 0}},
      // K = 3: no table; logical 0 goes to good-block rank 4.
      {kMode4, 3, 20, 20, 20, {6, 7, 8, 25}, {4, 5, 6, 23}},
      {kMode4, 3, 64, 57, 57, {6, 7, 8, 62}, {4, 5, 6, 60}},
      // Mode5, K = 0: an image smaller than the space ends in the table block.
      {kMode5, 0, 20, 20, 20, {3, 4, 5, 0}, {1, 2, 3, 0}},
      {kMode5, 0, 64, 61, 60, {3, 4, 5, 0}, {1, 2, 3, 0}},
      {kMode5, 3, 20, 20, 20, {6, 7, 8, 25}, {4, 5, 6, 23}},
      {kMode5, 3, 64, 57, 57, {6, 7, 8, 62}, {4, 5, 6, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " K=" << c.k << " img=" << c.img);
    SchemeHarness h({.dev_blocks = 64, .img_blocks = c.img, .max_bad = 4});
    h.host().set_param("device blocks offset", c.k);
    auto& x = h.Create(c.id);
    ASSERT_FALSE(h.Scan({{{1, 2}, {}, {}, {}}}));
    EXPECT_EQ(x.NumBlocksProgGet(), c.prog);
    EXPECT_EQ(x.NumBlocksReadGet(), c.read);
    const auto map = h.Translation();
    // Socket 0 with K = 3: the good blocks run 0, 3, 4, 5, 6, so rank 4 is block 6. Logical 19 has
    // rank 23, which is block 25 past the two bad ones.
    EXPECT_EQ((std::vector<u32>{map[0][0], map[0][1], map[0][2], map[0].back()}), c.phys0);
    EXPECT_EQ((std::vector<u32>{map[1][0], map[1][1], map[1][2], map[1].back()}), c.phys1);
  }
}

TEST(TableSchemeLayout, OffsetDoesNotWrapAround) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 8, .max_bad = 4});
  // In 32 bits, 20 + 0xFFFFFFF0 wraps to 4, a plausible block number; the call must raise error 40
  // instead.
  h.host().set_param("device blocks offset", 0xFFFFFFF0u);
  auto& x = h.Create(kMode4);
  u32 phys[4];
  EXPECT_EQ(CatchHostError([&] { x.BlockNumTranslate(20, phys); }).number, 40u);
}

TEST(TableSchemeLayout, Mode5SelectsTheTableBlockAtInitialize) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 20, .max_bad = 4});
  h.Create(kMode5);
  // Block 19 is the last of the 20 image blocks, the place the Mode5 table takes. Mode4 puts its
  // table behind the image and selects nothing.
  EXPECT_EQ(h.BlockSelectLog(), (std::vector<std::string>{"1:19:1", "0:19:1", "done"}));
  SchemeHarness h4({.dev_blocks = 64, .img_blocks = 20, .max_bad = 4});
  h4.Create(kMode4);
  EXPECT_TRUE(h4.BlockSelectLog().empty());
}

TEST(TableSchemeLayout, Mode5TableTakesTheLastImageBlocksPlace) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 6, .max_bad = 4});
  h.Create(kMode5);
  ASSERT_FALSE(h.Scan({{{3}, {}, {}, {}}}));
  const auto dev = h.Program();
  // Logical 0 .. 4 are image blocks 0 .. 4 on good-block ranks 1 .. 5; logical 5 is the table.
  EXPECT_EQ(dev[0].size(), 6u * 4);
  EXPECT_EQ(dev[0].at({0, 1}), ExpectedTable(kMode5, {3}, 528, 528));
  // With block 3 bad, good-block rank 5 is block 6; on socket 1, without bad blocks, it is block
  // 5.
  EXPECT_EQ(dev[0].at({6, 2}), h.ImagePage(4, 2));
  EXPECT_EQ(dev[0].count({7, 0}), 0u);  // image block 5 is not programmed anywhere
  EXPECT_EQ(dev[1].at({5, 0}), h.ImagePage(4, 0));

  // Mode4 programs the image block as well, and the table on top.
  SchemeHarness h4({.dev_blocks = 64, .img_blocks = 6, .max_bad = 4});
  h4.Create(kMode4);
  ASSERT_FALSE(h4.Scan({{{3}, {}, {}, {}}}));
  const auto dev4 = h4.Program();
  EXPECT_EQ(dev4[0].size(), 7u * 4);
  EXPECT_EQ(dev4[0].at({7, 0}), h4.ImagePage(5, 0));
}

TEST(TableSchemeLayout, WithAnOffsetEveryPageIsCommonImageData) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 6, .max_bad = 4});
  h.host().set_param("device blocks offset", 2);
  auto& x = h.Create(kMode4);
  ASSERT_FALSE(h.Scan({{{4}, {}, {}, {}}}));
  ImagePageInfo info = h.Window();
  for (u32 b = 0; b < x.NumBlocksProgGet(); ++b) {
    u8* data[4] = {};
    // Preset to the opposite value, so that common must be set by the call for every block, the
    // last one included.
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::per_socket;
    x.PageDataGet(b, 0, mode, data, info);
    EXPECT_EQ(mode, BadBlockMgr::common);
  }
  const auto dev = h.Program();
  // Logical 0 goes to good-block rank 3 (block 3), logical 1 past bad block 4 to block 5.
  EXPECT_EQ(dev[0].at({3, 0}), h.ImagePage(0, 0));
  EXPECT_EQ(dev[0].at({5, 0}), h.ImagePage(1, 0));
}

}  // namespace
