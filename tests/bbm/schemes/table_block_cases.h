// Checks shared by the two Techsonic table-block schemes (Mode4 and Mode5), which lay the same
// table page with their own signature and count field. Each scheme's test file runs them with
// its own row.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ose/ose.h"
#include "support/bbm/scheme_harness.h"

namespace tablecases {

using bbmtest::CatchHostError;
using bbmtest::SchemeHarness;

struct TableScheme {
  u32 id;
  const char* name;       // the class name: the destructor line and the error file
  const char* signature;  // 13 characters
  u32 countBytes;         // 1 or 2
  std::string file() const { return std::string("..\\") + name; }
};

// The table page as the format states it, written out field by field.
inline std::vector<u8> ExpectedTable(const TableScheme& t, const std::vector<u32>& bad,
                                     u32 table_bytes, u32 buffer_bytes) {
  const std::string sig = t.signature;
  std::vector<u8> v(sig.begin(), sig.end());
  v.insert(v.end(), {0x00, 0xFF, 0xFF});
  const u32 count = static_cast<u32>(bad.size()) + 1;
  v.push_back(static_cast<u8>(count & 0xFF));
  if (t.countBytes == 2) v.push_back(static_cast<u8>(count >> 8));
  v.insert(v.end(), {0x00, 0x00});
  for (u32 b : bad) v.insert(v.end(), {static_cast<u8>(b & 0xFF), static_cast<u8>(b >> 8)});
  EXPECT_LE(v.size(), table_bytes);
  v.resize(table_bytes, 0xFF);
  v.resize(buffer_bytes, 0xFF);
  return v;
}

// A socket without bad blocks: signature, 0x00, 0xFF 0xFF, count 1, zeros, then 0xFF.
inline void EmptyListGivesTheBareHeader(const TableScheme& t) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 8, .max_bad = 4});
  h.Create(t.id);
  ASSERT_FALSE(h.Scan({}));
  const auto dev = h.Program();
  const std::vector<u8>& page = dev[0].at({0, 0});
  std::vector<u8> head(t.signature, t.signature + 13);
  head.insert(head.end(), {0x00, 0xFF, 0xFF, 0x01, 0x00});
  if (t.countBytes == 2) head.push_back(0x00);
  head.push_back(0x00);
  ASSERT_EQ(page.size(), 528u);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), page.begin()));
  for (std::size_t i = head.size(); i < page.size(); ++i) ASSERT_EQ(page[i], 0xFF) << i;
}

inline void EverySocketGetsItsOwnTableInEveryPageOfItsFirstGoodBlock(const TableScheme& t) {
  SchemeHarness h({.dev_blocks = 1024, .img_blocks = 12, .max_bad = 6});
  h.Create(t.id);
  const bbmtest::SocketLists bad = {{{}, {1, 300, 0x1FF}, {2, 3}, {1, 2, 3, 4, 5, 6}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const auto want = ExpectedTable(t, bad[s], 528, 528);
    for (u32 p = 0; p < 4; ++p) EXPECT_EQ(dev[s].at({0, p}), want) << p;
  }
  // Image block 0 follows the table, in the second good block.
  EXPECT_EQ(dev[1].at({2, 0}), h.ImagePage(0, 0));
  EXPECT_EQ(dev[2].at({1, 3}), h.ImagePage(0, 3));
  EXPECT_EQ(dev[3].at({7, 1}), h.ImagePage(0, 1));
}

inline void SixteenBitBusFillsTheWholeBuffer(const TableScheme& t) {
  // 256 + 8 words: the table takes 264 bytes of the 528-byte buffer; the rest is 0xFF too.
  SchemeHarness h({.dev_blocks = 64,
                   .img_blocks = 8,
                   .max_bad = 4,
                   .main_words = 256,
                   .spare_words = 8,
                   .bus_width = 16});
  h.Create(t.id);
  ASSERT_FALSE(h.Scan({{{9, 0x20}, {}, {}, {}}}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({0, 2}), ExpectedTable(t, {9, 0x20}, 264, 528));
}

inline void TableTooLargeForThePageIsRefused(const TableScheme& t) {
  // 16 + 8 bytes: room for two listed blocks, not three.
  SchemeHarness h(
      {.dev_blocks = 64, .img_blocks = 8, .max_bad = 4, .main_words = 16, .spare_words = 8});
  h.Create(t.id);
  ASSERT_FALSE(h.Scan({{{}, {}, {5, 6}, {}}}));
  const auto e = CatchHostError([&] { h.Scan({{{}, {}, {5, 6, 7}, {}}}); });
  EXPECT_EQ(e.number, 553u);
  EXPECT_EQ(e.text, "Too many bad blocks for the bad block table page on Skt2");
  EXPECT_EQ(e.file, t.file());
}

// 254 listed blocks: count + 1 = 255, the most one byte holds; 255 listed: 256, which only a
// two-byte field holds. A one-byte field fails that socket instead of writing a count of 0.
inline void CountFieldWidth(const TableScheme& t) {
  for (u32 n : {254u, 255u}) {
    SCOPED_TRACE(n);
    SchemeHarness h({.dev_blocks = 1024, .img_blocks = 4, .max_bad = 300, .main_words = 1024});
    h.Create(t.id);
    std::vector<u32> bad;
    for (u32 b = 700; b < 700 + n; ++b) bad.push_back(b);
    ASSERT_FALSE(h.Scan({{{}, bad, {}, {}}}));
    const auto dev = h.Program();
    EXPECT_EQ(dev[0].at({0, 0}), ExpectedTable(t, {}, 1040, 1040));
    if (t.countBytes == 2 || n < 255) {
      EXPECT_TRUE(h.host().socket_fails().empty());
      EXPECT_EQ(dev[1].at({0, 0}), ExpectedTable(t, bad, 1040, 1040));
      continue;
    }
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
    EXPECT_TRUE(
        h.host().log_contains("Too many bad blocks for the count of the bad block table on Skt3"));
    EXPECT_TRUE(dev[1].empty());
    h.host().socket_fail_answer = false;
    EXPECT_TRUE(h.Scan({{{}, bad, {}, {}}}));
  }
}

// The entries are 16 bits: on a larger device a socket listing a block past 65535 fails and
// gets no table; one listing 65535 keeps its table.
inline void SixteenBitBlockNumbers(const TableScheme& t) {
  SchemeHarness h({.dev_blocks = 131072, .img_blocks = 4, .max_bad = 4});
  h.Create(t.id);
  ASSERT_FALSE(h.Scan({{{5, 70000}, {5, 65535}, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains(
      "Block 70000 of DUT4 does not fit the 16-bit block numbers of the bad block table"));
  const auto dev = h.Program();
  EXPECT_TRUE(dev[0].empty());
  EXPECT_EQ(dev[1].at({0, 0}), ExpectedTable(t, {5, 65535}, 528, 528));
}

inline void FailedBaseChecksLeaveTheTablesAsTheyWere(const TableScheme& t) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 8, .max_bad = 4});
  h.Create(t.id);
  ASSERT_FALSE(h.Scan({{{7}, {}, {}, {}}}));
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{0, 9}, {}, {}, {}}}));  // block 0 bad: the host stops
  auto& x = h.scheme();
  u8* data[4] = {};
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  ImagePageInfo info = h.Window();
  x.PageDataGet(x.NumBlocksProgGet() - 1, 0, mode, data, info);
  ASSERT_EQ(mode, BadBlockMgr::per_socket);
  const auto want = ExpectedTable(t, {7}, 528, 528);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), data[0]));
}

inline void PageRangeErrors(const TableScheme& t) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 8, .max_bad = 4});
  auto& x = h.Create(t.id);
  ImagePageInfo info = h.Window();
  u8* data[4];
  BadBlockMgr::DATA_MODE_E mode;
  const u32 n = x.NumBlocksProgGet();
  for (auto [blk, page] : {std::pair<u32, u32>{n + 1, 0}, {0, 5}}) {
    const auto e =
        CatchHostError([&, blk = blk, page = page] { x.PageDataGet(blk, page, mode, data, info); });
    EXPECT_EQ(e.number, 40u);
    EXPECT_EQ(e.file, t.file());
    EXPECT_EQ(e.text, "");
  }
}

inline void OffsetDoesNotWrapAround(const TableScheme& t) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 8, .max_bad = 4});
  h.host().set_param("device blocks offset", 0xFFFFFFF0u);
  auto& x = h.Create(t.id);
  u32 phys[4];
  const auto e = CatchHostError([&] { x.BlockNumTranslate(20, phys); });
  EXPECT_EQ(e.number, 40u);
  EXPECT_EQ(e.file, t.file());
}

inline void DestructorLines(const TableScheme& t) {
  SchemeHarness h;
  h.Create(t.id);
  ose::console_clear();
  h.Destroy();
  EXPECT_EQ(ose::console_text(),
            std::string(t.name) + ": dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
}

// Counts and translation on 64 blocks with an allowance of 4 (available = 60 - K); socket 0
// has bad blocks 1 and 2, socket 1 none.
struct LayoutCase {
  u32 k;  // "device blocks offset"
  u32 img;
  u32 prog, read;
  std::vector<u32> phys0;  // socket 0: logical 0 .. 2 and the last block
  std::vector<u32> phys1;  // socket 1
};

inline void CountsAndTranslation(const TableScheme& t, const std::vector<LayoutCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "K=" << c.k << " img=" << c.img);
    SchemeHarness h({.dev_blocks = 64, .img_blocks = c.img, .max_bad = 4});
    h.host().set_param("device blocks offset", c.k);
    auto& x = h.Create(t.id);
    ASSERT_FALSE(h.Scan({{{1, 2}, {}, {}, {}}}));
    EXPECT_EQ(x.NumBlocksProgGet(), c.prog);
    EXPECT_EQ(x.NumBlocksReadGet(), c.read);
    const auto map = h.Translation();
    EXPECT_EQ((std::vector<u32>{map[0][0], map[0][1], map[0][2], map[0].back()}), c.phys0);
    EXPECT_EQ((std::vector<u32>{map[1][0], map[1][1], map[1][2], map[1].back()}), c.phys1);
  }
}

}  // namespace tablecases

// The shared checks as tests of one scheme: TABLE_BLOCK_CASES(Mode4Scheme, kMode4).
#define TABLE_BLOCK_CASES(Suite, Row)                                                        \
  TEST(Suite, EmptyListGivesTheBareHeader) { tablecases::EmptyListGivesTheBareHeader(Row); } \
  TEST(Suite, EverySocketGetsItsOwnTableInEveryPageOfItsFirstGoodBlock) {                    \
    tablecases::EverySocketGetsItsOwnTableInEveryPageOfItsFirstGoodBlock(Row);               \
  }                                                                                          \
  TEST(Suite, SixteenBitBusFillsTheWholeBuffer) {                                            \
    tablecases::SixteenBitBusFillsTheWholeBuffer(Row);                                       \
  }                                                                                          \
  TEST(Suite, TableTooLargeForThePageIsRefused) {                                            \
    tablecases::TableTooLargeForThePageIsRefused(Row);                                       \
  }                                                                                          \
  TEST(Suite, CountFieldWidth) { tablecases::CountFieldWidth(Row); }                         \
  TEST(Suite, SixteenBitBlockNumbers) { tablecases::SixteenBitBlockNumbers(Row); }           \
  TEST(Suite, FailedBaseChecksLeaveTheTablesAsTheyWere) {                                    \
    tablecases::FailedBaseChecksLeaveTheTablesAsTheyWere(Row);                               \
  }                                                                                          \
  TEST(Suite, PageRangeErrors) { tablecases::PageRangeErrors(Row); }                         \
  TEST(Suite, OffsetDoesNotWrapAround) { tablecases::OffsetDoesNotWrapAround(Row); }         \
  TEST(Suite, DestructorLines) { tablecases::DestructorLines(Row); }
