// The scheme harness itself: its strict checks catch the layouts they are there for, and its
// drivers call a scheme as the algorithm does (order, arguments, buffer layouts).
#include "support/bbm/scheme_harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "bbm/schemes/BBMgr_Skip.h"

namespace {

using bbmtest::Devices;
using bbmtest::SchemeHarness;

// What the probe does, and what it was asked.
struct ProbeSetup {
  int style = BadBlockMgr::BBMARK_DEFAULT;
  u32 twin = 0xFFFFFFFF;    // this image block goes where block twin - 1 goes, in socket 2
  u32 beyond = 0xFFFFFFFF;  // this image block goes past the device in socket 1
  u32 pre_prog = 0;         // GetNumBlocksPreProg: image block 2 into block 9 of every socket
  bool table_info = false;  // BB_GetBadBlockInfo answers: block 6 bad in socket 3
  bool mark_bad = false;    // GetBlocksToMarkBad: blocks 5, 7 in socket 1, a page of 0x00 first
  bool erase_fill = false;  // bad blocks are erased and filled with zeros
  std::vector<std::string> calls;
  std::vector<std::vector<u8>> table_pages;    // socket 0's page bytes as BB_TableAnalyzeResult saw
  std::vector<std::vector<u16>> mark_results;  // the first words of each mark result
};
ProbeSetup g;

class Probe : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  using BBMgr_Skip::BlockNumTranslate;
  void Log(const std::string& s) { g.calls.push_back(s); }

  u32 GetBadBlockMarkOffset() override {
    Log("GetBadBlockMarkOffset");
    return 0;
  }
  u32 Initialize() override {
    Log("Initialize");
    return BBMgr_Skip::Initialize();
  }
  void NewImageDataNotify() override { Log("NewImageDataNotify"); }
  int BB_QueryStyle() override {
    Log("BB_QueryStyle");
    return g.style;
  }
  bool BBMDisturbBlankCheck() override {
    Log("BBMDisturbBlankCheck");
    return false;
  }
  u32 GetNumBlocksPreProg() override { return g.pre_prog; }
  u32 GetPreProgBlock(u32 index, u32* phys) override {
    for (int s = 0; s < 4; ++s) phys[s] = 9;
    return index == 0 ? 2 : 3;
  }
  void ResetVariantBeforeBBScan() override { Log("ResetVariantBeforeBBScan"); }
  bool BB_InitialHandleBBMark() override {
    Log("BB_InitialHandleBBMark");
    return true;
  }
  bool HasSpecialBBmark() override {
    Log("HasSpecialBBmark");
    return false;
  }
  int GetBlocksToMarkBad(int* count, u32** list, u8* page, int* pages) override {
    Log("GetBlocksToMarkBad");
    if (!g.mark_bad) return 2;
    static u32 blocks[2] = {5, 7};
    count[1] = 2;
    list[1] = blocks;
    page[0] = 0x00;
    *pages = 1;
    return 0;
  }
  void CleanUpGetBlocksToMarkBad(int*, u32**) override { Log("CleanUpGetBlocksToMarkBad"); }
  bool FillBadBlocksWithZeros() override { return g.erase_fill; }
  bool EraseBadBlockBeforeFillWithZeros() override { return g.erase_fill; }
  void NewDevicesNotify() override {
    Log("NewDevicesNotify");
    BBMgr_Skip::NewDevicesNotify();
  }
  int ReportBadBlock(u16 mask, u32 blk) override {
    Log("ReportBadBlock(" + std::to_string(mask) + "," + std::to_string(blk) + ")");
    return BBMgr_Skip::ReportBadBlock(mask, blk);
  }
  int ReportBackBadBlock(u8*) override {
    Log("ReportBackBadBlock");
    return 0;
  }
  void PostBadBlockInfo() override { Log("PostBadBlockInfo"); }
  bool BadBlocksReadNotify() override {
    Log("BadBlocksReadNotify");
    return BBMgr_Skip::BadBlocksReadNotify();
  }
  int BB_TableGetNumPages() override {
    Log("BB_TableGetNumPages");
    return 5;
  }
  int BB_TableQueryPage(int index, int& block, int& page) override {
    Log("BB_TableQueryPage(" + std::to_string(index) + ")");
    if (index >= 2) return 0;  // no such page: the table ends
    block = 10 + index;
    page = 1;
    return 1;
  }
  bool BB_TableAnalyzeResult(int index, u16** pages) override {
    Log("BB_TableAnalyzeResult(" + std::to_string(index) + ")");
    const u8* bytes = reinterpret_cast<const u8*>(pages[0]);
    g.table_pages.emplace_back(bytes, bytes + 8);
    return true;
  }
  int BB_MarkGetNumPages(int block) override { return block < 2 ? 3 : 0; }
  int BB_MarkQueryPage(int query, int block, int& page, u16* expected, u16* mask) override {
    Log("BB_MarkQueryPage(" + std::to_string(query) + "," + std::to_string(block) + ")");
    if (query == 2) return 0;  // this block has two pages to look at
    EXPECT_EQ(expected[0], 0xFFFF);
    EXPECT_EQ(mask[0], 0);
    page = query + 1;
    mask[1] = 0xFF00;  // word 1: only the low byte counts
    return 1;
  }
  u16 BB_MarkAnalyzePageResult(int, int, u16* results) override {
    g.mark_results.push_back({results[0], results[1], results[2]});
    return 0x0001;
  }
  bool BB_GetBadBlockInfo(u8* info) override {
    Log("BB_GetBadBlockInfo");
    if (g.table_info) info[6] = 0x8;
    return g.table_info;
  }
  void BlockNumTranslate(u32 blk, u32* phys) override {
    BBMgr_Skip::BlockNumTranslate(blk, phys);
    if (blk == g.twin) {
      u32 before[4] = {};
      BBMgr_Skip::BlockNumTranslate(blk - 1, before);
      phys[2] = before[2];
    }
    if (blk == g.beyond) phys[1] = m_dev_blocks + 1;
  }
};

std::vector<std::string> CallsSince(std::size_t from) {
  return std::vector<std::string>(g.calls.begin() + static_cast<std::ptrdiff_t>(from),
                                  g.calls.end());
}

// ---- strict checks -----------------------------------------------------------------------------

TEST(StrictHarness, PageProgrammedTwiceFailsUnlessAllowed) {
  g = {};
  g.twin = 3;
  // One page per block: each fault is one failure.
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 8, .pages_per_block = 1, .max_bad = 2});
  h.CreateLocal<Probe>();
  ASSERT_FALSE(h.Scan({}));
  Devices dev;
  EXPECT_NONFATAL_FAILURE(dev = h.Program(), "socket 2: image block 3 page 0 goes to block 2");
  h.AllowTwice("this test maps two blocks onto one");
  dev = h.Program();
  // The page holds what both programs left: the AND of the two image pages.
  std::vector<u8> both = h.ImagePage(2, 0);
  const std::vector<u8> other = h.ImagePage(3, 0);
  for (std::size_t i = 0; i < both.size(); ++i) both[i] = static_cast<u8>(both[i] & other[i]);
  EXPECT_EQ(dev[2].at({2, 0}), both);
  EXPECT_EQ(dev[1].at({3, 0}), other);
}

TEST(StrictHarness, TargetInAReportedBadBlockFailsUnlessAllowed) {
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 8, .pages_per_block = 1, .max_bad = 2});
  h.Create(0);  // None keeps every block where it is
  ASSERT_FALSE(h.Scan({{{}, {4}, {}, {}}}));
  EXPECT_NONFATAL_FAILURE(h.Program(), "which the socket reported bad");
  h.AllowBadTarget("None ignores bad blocks");
  EXPECT_EQ(h.Program()[1].count({4, 0}), 1u);
}

// A layout that programs bad blocks on purpose meets their zero fill there first: that is no
// second program of an image page, which stays one.
TEST(StrictHarness, AnAllowedBadTargetMayHoldItsZeroFill) {
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 8, .pages_per_block = 1, .max_bad = 2});
  h.host().set_param("Fill bad block with zero", 1);
  h.Create(0);
  ASSERT_FALSE(h.Scan({{{}, {4}, {}, {}}}));
  h.AllowBadTarget("None ignores bad blocks");
  const Devices dev = h.Program();
  EXPECT_EQ(dev[1].at({4, 0}), std::vector<u8>(h.geometry().page_bytes(), 0x00));
  EXPECT_EQ(dev[1].at({5, 0}), h.ImagePage(5, 0));
}

TEST(StrictHarness, TargetBeyondTheDeviceFailsUnlessAllowed) {
  g = {};
  g.beyond = 5;
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 8, .pages_per_block = 1, .max_bad = 2});
  h.CreateLocal<Probe>();
  ASSERT_FALSE(h.Scan({}));
  EXPECT_NONFATAL_FAILURE(h.Program(), "goes to block 17, beyond the device");
  // A socket the host took out gets nothing, so it cannot fail.
  h.SetActiveSockets(0xD);
  EXPECT_EQ(h.Program()[1].size(), 0u);
}

TEST(StrictHarness, OptOutNeedsAReason) {
  SchemeHarness h;
  EXPECT_NONFATAL_FAILURE(h.AllowTwice(""), "needs the reason");
}

TEST(StrictHarness, AHarnessEndingBesideAnotherLeavesItsSchemeAlone) {
  // The module's pool and host registration are process-wide: ending one harness while another
  // holds a scheme must neither free that scheme's memory nor cut it off from its host.
  SchemeHarness keep;
  keep.Create(1);
  ASSERT_FALSE(keep.Scan({{{3}, {}, {}, {}}}));
  {
    SchemeHarness brief;
    brief.Create(0);
  }
  SchemeHarness third;
  third.Create(1);
  ASSERT_FALSE(third.Scan({}));
  EXPECT_EQ(keep.Translation(3u)[0], (std::vector<u32>{0, 1, 2}));
  EXPECT_EQ(keep.Translation(4u)[0][3], 4u);
  EXPECT_EQ(third.Translation(4u)[0][3], 3u);
}

// ---- the order of the calls --------------------------------------------------------------------

TEST(HarnessDrivers, InitialisationAndPowerUpCallTheSchemeInTheAlgorithmsOrder) {
  g = {};
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 8, .max_bad = 2});
  h.CreateLocal<Probe>();
  EXPECT_EQ(g.calls, (std::vector<std::string>{"GetBadBlockMarkOffset", "Initialize",
                                               "NewImageDataNotify", "BBMDisturbBlankCheck"}));
  std::size_t from = g.calls.size();
  ASSERT_FALSE(h.Scan({{{3}, {}, {3, 7}, {}}}));
  EXPECT_EQ(
      CallsSince(from),
      (std::vector<std::string>{"ResetVariantBeforeBBScan", "BB_InitialHandleBBMark",
                                "HasSpecialBBmark", "HasSpecialBBmark", "GetBlocksToMarkBad",
                                "NewDevicesNotify", "ReportBadBlock(5,3)", "ReportBadBlock(4,7)",
                                "ReportBackBadBlock", "PostBadBlockInfo", "BadBlocksReadNotify"}));
  // The next power-up ends the cycle before.
  from = g.calls.size();
  h.Scan({});
  EXPECT_EQ(g.calls[from], "CleanUpGetBlocksToMarkBad");
}

TEST(HarnessDrivers, TableStyleReadsTheNamedPagesAsBigEndianBusWords) {
  for (u8 width : {u8{8}, u8{16}}) {
    SCOPED_TRACE(static_cast<int>(width));
    g = {};
    g.style = BadBlockMgr::BBMARK_TABLE;
    g.table_info = true;
    SchemeHarness h({.dev_blocks = 16,
                     .img_blocks = 8,
                     .max_bad = 2,
                     .main_words = 256,
                     .spare_words = 8,
                     .bus_width = width});
    h.host().set_param("bad block detection", 1);
    h.CreateLocal<Probe>();
    Devices pages;
    pages[0][{10, 1}] = {0x12, 0x34, 0x56, 0x78};
    pages[0][{11, 1}] = {0xAB};
    const std::size_t from = g.calls.size();
    ASSERT_FALSE(h.PowerUp(pages));
    EXPECT_EQ(CallsSince(from),
              (std::vector<std::string>{
                  "ResetVariantBeforeBBScan", "BB_InitialHandleBBMark", "BB_TableGetNumPages",
                  "BB_TableQueryPage(0)", "BB_TableAnalyzeResult(0)", "BB_TableQueryPage(1)",
                  "BB_TableAnalyzeResult(1)", "BB_TableQueryPage(2)", "BB_GetBadBlockInfo",
                  "GetBlocksToMarkBad", "NewDevicesNotify", "ReportBadBlock(8,6)",
                  "ReportBackBadBlock", "PostBadBlockInfo", "BadBlocksReadNotify"}));
    ASSERT_EQ(g.table_pages.size(), 2u);
    if (width == 16) {
      EXPECT_EQ(g.table_pages[0],
                (std::vector<u8>{0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFF}));
      EXPECT_EQ(g.table_pages[1],
                (std::vector<u8>{0xAB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    } else {
      EXPECT_EQ(g.table_pages[0],
                (std::vector<u8>{0xFF, 0x12, 0xFF, 0x34, 0xFF, 0x56, 0xFF, 0x78}));
      EXPECT_EQ(g.table_pages[1],
                (std::vector<u8>{0xFF, 0xAB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    }
    // Without the information the power-up fails with detection 1.
    g.table_info = false;
    EXPECT_TRUE(h.PowerUp(pages));
  }
}

TEST(HarnessDrivers, MarkQueriesCompareEveryActiveSocketsWords) {
  g = {};
  g.style = BadBlockMgr::BBMARK_PAGECHECK;
  SchemeHarness h({.dev_blocks = 4, .img_blocks = 4, .max_bad = 1});
  h.CreateLocal<Probe>();
  Devices pages;
  pages[1][{0, 1}] = {0x00};        // word 0 differs in socket 1
  pages[2][{0, 1}] = {0xFF, 0x7F};  // word 1's low byte differs in socket 2
  pages[3][{0, 1}] = {0xFF, 0xFF, 0x00};
  h.SetActiveSockets(0x7);  // socket 3 is out: its words are not compared
  const auto reads = h.MarkScan(pages);
  EXPECT_EQ(reads, (std::vector<bbmtest::MarkRead>{
                       {0, 0, 1, 1}, {0, 1, 2, 1}, {1, 0, 1, 1}, {1, 1, 2, 1}}));
  // An 8-bit bus reads 0xFF in the upper byte, which the preset 0xFFFF expects.
  ASSERT_EQ(g.mark_results.size(), 4u);
  EXPECT_EQ(g.mark_results[0], (std::vector<u16>{0x2, 0x4, 0x0}));
  EXPECT_EQ(g.mark_results[1], (std::vector<u16>{0x0, 0x0, 0x0}));
  EXPECT_EQ(g.calls.back(), "BB_MarkQueryPage(2,1)");
}

TEST(HarnessDrivers, PreProgramBlocksGoFirstAndLeaveTheMainPass) {
  g = {};
  g.pre_prog = 1;
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 8, .max_bad = 2});
  h.CreateLocal<Probe>();
  ASSERT_FALSE(h.Scan({}));
  // Pages of 528 bytes, 4 a block: the image ends after block 2, in its page 1, or before it.
  // The block takes the image bytes there are and 0xFF for the rest, and is programmed once.
  const u64 page = 528;
  const auto expected = [&](u64 size, u32 p) {
    std::vector<u8> bytes = h.ImagePage(2, p);
    for (u64 i = 0; i < page; ++i)
      if ((8 + p) * page + i >= size) bytes[i] = 0xFF;
    return bytes;
  };
  for (const u64 size : {8 * 4 * page, 9 * page + 100, 8 * page}) {
    SCOPED_TRACE(size);
    h.host().set_image_size(size);
    h.host().select_log.clear();
    const Devices dev = h.Program();
    EXPECT_EQ(h.PreProgrammed(),
              (std::vector<bbmtest::PreProgBlock>{{2, {9, 9, 9, 9}, size >= 12 * page, true}}));
    for (u32 s = 0; s < 4; ++s) {
      for (u32 p = 0; p < 4; ++p) EXPECT_EQ(dev[s].at({9, p}), expected(size, p));
      EXPECT_EQ(dev[s].count({2, 0}), 0u);  // deselected for the main pass
      EXPECT_EQ(dev[s].at({3, 0}), h.ImagePage(3, 0));
    }
    EXPECT_EQ(h.BlockSelectLog(), (std::vector<std::string>{"1:2:0", "done", "1:2:1", "done"}));
  }
  // Beyond the image and deselected by the host, the block is programmed all the same.
  h.host().BlockSelect(1, 2, 0);
  h.host().BlockSelectDone();
  h.Program();
  EXPECT_EQ(h.PreProgrammed(),
            (std::vector<bbmtest::PreProgBlock>{{2, {9, 9, 9, 9}, false, false}}));
}

TEST(HarnessDrivers, BlocksToMarkBadAreReportedAndWrittenOnTheFirstProgram) {
  g = {};
  g.mark_bad = true;
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 8, .max_bad = 2});
  h.CreateLocal<Probe>();
  ASSERT_FALSE(h.Scan({{{}, {7}, {}, {}}}));
  EXPECT_NE(std::find(g.calls.begin(), g.calls.end(), "ReportBadBlock(2,5)"), g.calls.end());
  const Devices dev = h.Program();
  std::vector<u8> page(528, 0xFF);
  page[0] = 0x00;
  EXPECT_EQ(dev[1].at({5, 0}), page);
  EXPECT_EQ(dev[1].count({5, 1}), 0u);
  EXPECT_EQ(dev[1].count({7, 0}), 0u);  // an initial bad block is not marked again
}

// A page or block the device refuses keeps what it held where the first program writes into
// bad blocks (their status is not checked): the new bad block's mark, the zero fill and its
// erase. An image page is written all the same.
TEST(HarnessDrivers, RefusedWritesIntoBadBlocksLeaveThemAsTheyWere) {
  const std::vector<u8> zeros(528, 0x00);
  {
    g = {};
    g.mark_bad = true;
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 8, .max_bad = 2});
    h.CreateLocal<Probe>();
    ASSERT_FALSE(h.Scan({{{}, {7}, {}, {}}}));
    h.refused_programs[1] = {{5, 0}, {0, 0}};
    const Devices dev = h.Program();
    EXPECT_EQ(dev[1].count({5, 0}), 0u);
    EXPECT_EQ(dev[1].at({0, 0}), h.ImagePage(0, 0));
  }
  g = {};
  g.erase_fill = true;
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 8, .max_bad = 2});
  h.CreateLocal<Probe>();
  ASSERT_FALSE(h.Scan({{{}, {7, 9}, {}, {}}}));
  h.refused_programs[1] = {{7, 1}};
  h.refused_erases[1] = {9};
  const Devices dev = h.Program();
  EXPECT_EQ(dev[1].at({7, 0}), zeros);
  EXPECT_EQ(dev[1].count({7, 1}), 0u);
  EXPECT_EQ(dev[1].at({9, 1}), zeros);
  EXPECT_EQ(h.ErasedBadBlocks()[1], (std::set<u32>{7}));
  EXPECT_EQ(h.ErasedBadBlocks()[0], (std::set<u32>{7, 9}));
}

TEST(HarnessDrivers, SpecialMarkListsAsTheScanComparesThem) {
  SchemeHarness h({.main_words = 4, .spare_words = 4});
  const std::vector<u8> good = {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF};
  auto with = [&](std::size_t i, u8 v) {
    std::vector<u8> p = good;
    p[4 + i] = v;
    return p;
  };
  // Even codes: any word that differs makes the block bad.
  const std::vector<u16> any = {0, 2, 2, 15};
  EXPECT_FALSE(h.SpecialMarkFindsBad(any, good));
  EXPECT_TRUE(h.SpecialMarkFindsBad(any, with(2, 0x00)));
  EXPECT_FALSE(h.SpecialMarkFindsBad(any, with(0, 0x00)));  // code 0: not compared
  // Odd codes: all must differ.
  const std::vector<u16> all = {1, 1, 15};
  EXPECT_FALSE(h.SpecialMarkFindsBad(all, with(0, 0x00)));
  std::vector<u8> both = with(0, 0x00);
  both[5] = 0x12;
  EXPECT_TRUE(h.SpecialMarkFindsBad(all, both));
  // Codes 5 and 6 compare the upper byte, which an 8-bit bus reads as 0xFF.
  EXPECT_FALSE(h.SpecialMarkFindsBad({6, 15}, with(0, 0x00)));
}

// Compared with 0 (option word 4 bit 7), the bad sockets are the ones the list's compare leaves
// out: odd codes find a block bad by any one compared word of 0, even codes only when every
// compared word is 0, and a list that compares no word finds every page bad.
TEST(HarnessDrivers, SpecialMarkListsComparedWithZero) {
  SchemeHarness h({.main_words = 4, .spare_words = 4});
  struct Case {
    std::vector<u16> codes;
    std::array<u8, 4> spare;
    bool bad;       // compared with 0xFFFF
    bool bad_zero;  // compared with 0
  };
  const std::vector<u16> all = {3, 3, 0, 3, 15};  // words 0, 1 and 3, low byte, all must differ
  const std::vector<u16> any = {4, 4, 15};        // words 0 and 1, low byte, either may differ
  const std::vector<Case> cases = {
      {all, {0xFF, 0xFF, 0xFF, 0xFF}, false, false},
      {all, {0xFF, 0xFF, 0xFF, 0x00}, false, true},
      {all, {0xFF, 0xFF, 0x00, 0xFF}, false, false},  // word 2 is not compared
      {all, {0x00, 0x00, 0xFF, 0x00}, true, true},
      {any, {0x00, 0xFF, 0xFF, 0xFF}, true, false},
      {any, {0x00, 0x00, 0xFF, 0xFF}, true, true},
      {{0, 0, 15}, {0xFF, 0xFF, 0xFF, 0xFF}, false, true},
      {{6, 15}, {0x00, 0xFF, 0xFF, 0xFF}, false, false},  // the upper byte floats at 0xFF
      {{1, 15}, {0x00, 0xFF, 0xFF, 0xFF}, true, false},   // the whole word: never 0 on 8 bits
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const std::array<u8, 4>& w = cases[i].spare;
    const std::vector<u8> page = {1, 2, 3, 4, w[0], w[1], w[2], w[3]};
    EXPECT_EQ(h.SpecialMarkFindsBad(cases[i].codes, page), cases[i].bad);
    EXPECT_EQ(h.SpecialMarkFindsBad(cases[i].codes, page, true), cases[i].bad_zero);
  }
}

}  // namespace
