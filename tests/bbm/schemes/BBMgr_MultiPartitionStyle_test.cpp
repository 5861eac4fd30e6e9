// The multiple partition style scheme: style 0 blocks in place (per-socket pages, none where
// bad), style 1 blocks skipped from their partition's Start, blocks in no partition deselected
// one by one, the log lines, and the errors.
#include "bbm/schemes/BBMgr_MultiPartitionStyle.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "partition_cases.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::kNone;

constexpr u32 kId = 0x151;
const bbmtest::Geometry kGeo{.dev_blocks = 1024, .img_blocks = 200, .pages_per_block = 1};

struct Style {
  u32 start, end, length, style;
};

void SetStyles(SchemeHarness& h, const std::vector<Style>& parts) {
  for (u32 j = 0; j < parts.size(); ++j) {
    const std::string n = "QMP Partition " + std::to_string(j + 1) + " ";
    h.host().set_param(n + "Start", parts[j].start);
    h.host().set_param(n + "End", parts[j].end);
    h.host().set_param(n + "Length", parts[j].length);
    if (parts[j].style != kNone - 1) h.host().set_param(n + "Attribute", parts[j].style);
  }
}

TEST(MultiPartitionStyle, StylesSelectionAndLog) {
  SchemeHarness h(kGeo);
  // Partition 1 skips (style not given), partition 2 keeps its blocks, partition 3 is not in
  // use (length 0).
  SetStyles(h, {{0, 99, 100, kNone - 1}, {100, 199, 50, 0}, {150, 199, 0, 1}});
  BadBlockMgr& x = h.Create(kId);
  EXPECT_EQ(x.NumBlocksProgGet(), 200u);
  EXPECT_EQ(x.NumBlocksReadGet(), 200u);
  EXPECT_TRUE(x.BBMDisturbBlankCheck());
  std::vector<std::string> selects;
  for (u32 b = 150; b < 200; ++b)
    selects.insert(selects.end(), {"1:" + std::to_string(b) + ":0", "done"});
  EXPECT_EQ(h.BlockSelectLog(), selects);
  const std::vector<std::string>& log = h.host().log();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Partition#0: start = 0x0, end = 0x63, length = 0x64 style = 0x1\n"),
            log.end());
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Partition#1: start = 0x64, end = 0xC7, length = 0x32 style = 0x0\n"),
            log.end());
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.rfind("Partition#", 0) == 0; }),
            2);
  EXPECT_EQ(log.back(), "BB Mark Location = #512, m_bbmarkmask = 0xFF00\n");

  ASSERT_FALSE(h.Scan({{{5}, {}, {120}, {}}}));
  u32 phys[4];
  x.BlockNumTranslate(5, phys);
  EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{6, 5, 5, 5}));
  x.BlockNumTranslate(120, phys);
  EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{120, 120, 120, 120}));
  h.ExpectError([&] { x.BlockNumTranslate(150, phys); }, 40, "");
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  ImagePageInfo info = h.Window();
  x.PageDataGet(120, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  EXPECT_EQ(data[2], nullptr);
  for (u32 s : {0u, 1u, 3u}) {
    ASSERT_NE(data[s], nullptr);
    EXPECT_EQ(std::vector<u8>(data[s], data[s] + kGeo.page_bytes()), h.ImagePage(120, 0));
  }
  x.PageDataGet(121, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
}

// Partition 1 fills its window: a socket with a bad block there cannot hold its data. Its last
// block would land on partition 2's first block, which partition 2 programs too: it gets no
// block, and the socket fails.
TEST(MultiPartitionStyle, ASkipWindowShortOfGoodBlocksFailsItsSocket) {
  SchemeHarness h(kGeo);
  SetStyles(h, {{0, 99, 100, 1}, {100, 199, 50, 0}});
  BadBlockMgr& x = h.Create(kId);
  ASSERT_FALSE(h.Scan({{{5}, {}, {}, {}}}));
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 0 on SKT 4 \n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}}));
  u32 phys[4];
  x.BlockNumTranslate(99, phys);
  EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{kNone, 99, 99, 99}));
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{5}, {}, {}, {}}}));
}

// A block pushed onto a block that another partition programs too gets no block there, instead
// of a second program, and the socket fails: its data would be lost. Partition 1 skips in the
// window 0..14 with data 0..6 and partition 2 keeps 7..15 in place: socket 1's bad block 3
// pushes logical 6 onto block 7. Or two open windows (no End) 0.. with data 0..2 and 3.. with
// data 3: socket 1's bad blocks 1..3 push logical 1 and logical 3 both onto block 4.
TEST(MultiPartitionStyle, ABlockPushedOntoAnotherPartitionsBlockFailsItsSocket) {
  const struct Case {
    std::vector<Style> parts;
    std::vector<u32> bad;
    u32 pushed, to;  // a pushed block and its translation on socket 1
    const char* log;
  } cases[] = {
      {{{0, 14, 7, 1}, {7, 15, 9, 0}}, {3}, 6, kNone, "Blocks 6 and 7 of DUT3 both go to block 7"},
      {{{0, kNone, 3, 1}, {3, kNone, 1, 1}}, {1, 2, 3}, 1, 4,
       "Blocks 1 and 3 of DUT3 both go to block 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .pages_per_block = 1});
    SetStyles(h, c.parts);
    BadBlockMgr& x = h.Create(kId);
    ASSERT_FALSE(h.Scan({{{}, c.bad, {}, {}}}));
    EXPECT_EQ(h.host().log().back(), c.log);
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
    u32 phys[4];
    x.BlockNumTranslate(c.pushed, phys);
    EXPECT_EQ(phys[1], c.to);
    EXPECT_EQ(phys[0], c.pushed);
    h.Program();  // the strict harness: no block programmed twice on a socket that passes
  }
  // Without the bad blocks both layouts pass.
  for (const Case& c : cases) {
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .pages_per_block = 1});
    SetStyles(h, c.parts);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({}));
    EXPECT_TRUE(h.host().socket_fails().empty());
    h.Program();
  }
}

TEST(MultiPartitionStyle, ErrorsAndTheBlankCheckAnswer) {
  {
    SchemeHarness h(kGeo);
    SetStyles(h, {{0, 99, 100, 1}, {100, 1025, 50, 0}});
    h.ExpectError([&] { h.Create(kId); }, 553, "Partition End Address exceeds device size.");
  }
  {
    SchemeHarness h(kGeo);
    SetStyles(h, {{0, 99, 100, 2}, {100, 199, 100, kNone}});
    BadBlockMgr& x = h.Create(kId);
    EXPECT_FALSE(x.BBMDisturbBlankCheck());  // attribute all ones: style 1
    u32 phys[4];
    h.ExpectError([&] { x.BlockNumTranslate(0, phys); }, 40, "");
    x.BlockNumTranslate(100, phys);
    EXPECT_EQ(phys[0], 100u);
  }
  SchemeHarness h(
      {.dev_blocks = 64, .img_blocks = 64, .main_words = 1024, .spare_words = 32, .bus_width = 16});
  SetStyles(h, {{0, 63, 64, 1}});
  h.Create(kId);
  const std::vector<std::string>& log = h.host().log();
  EXPECT_EQ(log[log.size() - 2],
            "Warning: Mixed style for 16bit device has not been implemented yet. Only support "
            "remapping function under 16bit mode.\n");
  EXPECT_EQ(log.back(), "BB Mark Location = #2048, m_bbmarkmask = 0xFF00\n");
}

}  // namespace
