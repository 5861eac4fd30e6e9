// Bad-block scan (factory marks, special mark lists, the scheme's table and page-check styles),
// the image's own mark check and the marking and filling of bad blocks, on four simulated
// sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bbm/kit/bus_words.h"
#include "platform/ose/ose.h"
#include "rir_edur_probe_scheme.h"
#include "rir_edur_pv_helpers.h"
#include "support/alg/rir_fixture.h"

namespace {

using probe::Probe;
using probe::UseProbeScheme;
using testing_support::BuiltInNandConfig;
using testing_support::RirRig;
using Fail = host::SocketFailRecord;
using Info = std::map<u32, u8>;

constexpr u32 kMain = 4096;
constexpr u32 kSpare = 256;
constexpr u32 kPages = 64;

// The blocks the power-up scan found bad in some socket, with their information bytes.
Info BadInfo(const RirEdur& r, const u8* info = nullptr) {
  if (!info) info = r.m_PrimaryBadBlockInfo_p;
  Info out;
  for (u32 b = 0; b < r.m_DevBlocks; ++b)
    if (info[b]) out[b] = info[b];
  return out;
}

// Each socket's list in the scheme, in the order the scan reported the blocks.
std::vector<u32> SchemeList(const RirEdur& r, int s) {
  std::vector<u32> out;
  for (u32 i = 0; i < r.m_bb_mgr_p->m_bb_count[s]; ++i)
    out.push_back(r.m_bb_mgr_p->m_bb_table_p[s][i].blockNum);
  return out;
}

// The probe as the job's scheme with the table style under "bad block detection" 1: `pages`
// table pages, table page i at page `page` of block 10 + i, taken as they are; the scheme's own
// information replaces the factory marks.
void UseTableProbe(RirRig& rig, int pages, int page) {
  UseProbeScheme(rig.host);
  rig.host.set_param("bad block detection", 1);
  Probe().style = BadBlockMgr::BBMARK_TABLE;
  Probe().tablePages = pages;
  Probe().tableQuery = [page](int index, int& block, int& p) {
    block = 10 + index;
    p = page;
    return 1;
  };
  Probe().tableAnalyze = [](int, u16**) { return true; };
  Probe().badBlockInfo = [](u8*) { return true; };
}

// Each mark page of a variant is read: a device whose marks sit on just one of the variant's
// pages has its bad block found, a device whose marks sit on another page has not.
TEST(RirEdurScan, EveryMarkPageOfTheVariantIsRead) {
  const struct {
    u32 w4;
    std::vector<u32> pages;
  } cases[] = {{0x0, {0, 1}}, {0x40, {0}},  {0x2000, {1}},
               {0x20, {62}},  {0x10, {63}}, {0x2030, {1, 62, 63}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "option word 4 0x" << std::hex << c.w4);
    RirRig rig;
    rig.host.set_param("SFSPCFY: reserved4", c.w4);
    for (int s = 0; s < 4; ++s) {
      sim::NandConfig cfg = BuiltInNandConfig();
      cfg.mark_pages = {s < static_cast<int>(c.pages.size()) ? c.pages[s] : 5};
      rig.board.insert(s, cfg).add_factory_bad_block(7);
    }
    rig.StartJob();
    const int n = rig.alg().GetBBMarkPages(0);
    ASSERT_EQ(n, static_cast<int>(c.pages.size()));
    for (int j = 0; j < n; ++j) EXPECT_EQ(rig.alg().GetRealBBMarkPage(0, j), c.pages[j]);
    EXPECT_EQ(BadInfo(rig.alg()), (Info{{7, static_cast<u8>((1u << n) - 1)}}));
  }
}

// The default sense: a block is good only when its mark reads all ones. Option word 4 bit 7
// reverses it: only a 0x00 mark is bad. Blocks bad in DUTs 0 and 2 give 0x05; the scheme gets
// each socket's blocks in ascending order.
TEST(RirEdurScan, MarkSenseAndInformationBytes) {
  for (u32 w4 : {0x40u, 0xC0u}) {
    SCOPED_TRACE(testing::Message() << "option word 4 0x" << std::hex << w4);
    RirRig rig;
    rig.host.set_param("SFSPCFY: reserved4", w4);
    rig.AddBadBlocks(0, {1500, 7, 300});
    rig.AddBadBlocks(2, {7});
    rig.dut(1).poke(8, 0, kMain, 0x12);  // neither all ones nor 0x00
    rig.dut(3).poke(9, 0, kMain, 0x00);
    rig.StartJob();
    Info expected = {{7, 0x05}, {9, 0x08}, {300, 0x01}, {1500, 0x01}};
    if (w4 == 0x40) expected[8] = 0x02;
    EXPECT_EQ(BadInfo(rig.alg()), expected);
    EXPECT_EQ(SchemeList(rig.alg(), 0), (std::vector<u32>{7, 300, 1500}));
    EXPECT_EQ(SchemeList(rig.alg(), 2), (std::vector<u32>{7}));
  }
}

// On a x16 device the mark is a bus word compared in the bits "BB: mark mask" leaves open (a
// mask past 16 bits is ignored); with 8-bit marking it is one byte of the word, the host's
// byte-lane setting choosing which.
TEST(RirEdurScan, X16MarkWordsAndByteLanes) {
  const struct {
    const char* name;
    bool eightBit;
    bool laneLow;  // host option 8
    std::optional<u32> markMask;
    bool bad;
  } cases[] = {
      {"word 0x00FF", false, false, std::nullopt, true},
      {"word 0x00FF, high byte not compared", false, false, 0xFF00, false},
      // A mask past 16 bits is no bus word: ignored, or its low half would leave no bit of
      // the word compared (0xFFFF) and the scan would take every block for good.
      {"word 0x00FF, mask 0x7FFFFFFF", false, false, 0x7FFFFFFF, true},
      {"word 0x00FF, mask 0x1FF00", false, false, 0x1FF00, true},
      {"8-bit, high lane, word 0x00FF", true, false, std::nullopt, true},
      {"8-bit, low lane, word 0x00FF", true, true, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::NandConfig cfg = BuiltInNandConfig();
    cfg.bus_width = 16;
    cfg.main_words = 2048;
    cfg.spare_words = 64;
    RirRig rig(cfg);
    rig.host.set_option(8, c.laneLow);
    if (c.markMask) rig.host.set_param("BB: mark mask", *c.markMask);
    ASSERT_NE(rig.Create(), nullptr);
    rig.alg().m_bUse8BitBadBlockMarking = c.eightBit;
    rig.dut(1).poke(12, 0, 2048, 0x00FF);
    rig.StartJob();
    const Info expected = c.bad ? Info{{12, 0x02}} : Info{};
    EXPECT_EQ(BadInfo(rig.alg()), expected);
  }
}

// A scheme's special mark list is read from the first spare word on, one word per code: code 0
// skips a word, code 2 finds the block bad unless its word is all ones.
TEST(RirEdurScan, SchemeMarkListChoosesTheWordsCompared) {
  RirRig rig;
  UseProbeScheme(rig.host);
  Probe().hasSpecialMark = true;
  Probe().specialMark = {0, 2, 15};
  rig.dut(1).poke(7, 0, kMain + 1, 0x00);
  rig.dut(2).poke(8, 1, kMain + 1, 0x7F);
  rig.AddBadBlocks(3, {9});  // factory mark in spare word 0, which the list skips
  rig.StartJob();
  EXPECT_EQ(BadInfo(rig.alg()), (Info{{7, 0x02}, {8, 0x04}}));
}

// With "Bad Block Flag Type" the sense is turned round: a block is bad in the sockets whose
// word carries the "Special BB flag".
TEST(RirEdurScan, SpecialFlagMarksTheBlocksThatCarryIt) {
  RirRig rig;
  UseProbeScheme(rig.host);
  rig.host.set_param("Bad Block Flag Type", 1);
  rig.host.set_param("Special BB flag", 0x55);
  Probe().hasSpecialMark = true;
  Probe().specialMark = {4, 15};  // bits 0-7 of spare word 0
  rig.dut(0).poke(7, 1, kMain, 0x55);
  rig.AddBadBlocks(1, {8});  // a 0x00 mark is no flag
  rig.StartJob();
  EXPECT_EQ(BadInfo(rig.alg()), (Info{{7, 0x01}}));
}

// A list without an end code is read no further than the spare area: its last code stands on
// the last spare word.
TEST(RirEdurScan, MarkListWithoutEndCodeStopsAtTheSpareAreaEnd) {
  RirRig rig;
  UseProbeScheme(rig.host);
  Probe().hasSpecialMark = true;
  Probe().specialMark.assign(kSpare, 0);  // exactly one code per spare word, no end code
  Probe().specialMark.back() = 2;
  rig.dut(0).poke(40, 0, kMain + kSpare - 1, 0x00);
  rig.StartJob();
  EXPECT_EQ(BadInfo(rig.alg()), (Info{{40, 0x01}}));
}

// Table style: the scheme's table pages are read from every socket at once and handed over as
// bus words; its own information replaces the factory-mark scan. Without it, detection 1 fails
// the scan, detection 2 falls back to the factory marks.
TEST(RirEdurScan, TableStyleReadsTheSchemesPagesFromEverySocket) {
  const struct {
    u32 detection;
    bool schemeInfo;
    const char* log;
    Info info;
  } cases[] = {{1, true, "", {{33, 0x09}}},
               {1, false, "BB mark style As error met\n", {}},
               {2, false, "Use BBMARK_DEFAULT BB mark style As error met\n", {{40, 0x01}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "detection " << c.detection << " info " << c.schemeInfo);
    RirRig rig;
    UseProbeScheme(rig.host);
    rig.host.set_param("bad block detection", c.detection);
    Probe().style = BadBlockMgr::BBMARK_TABLE;
    Probe().tablePages = 2;
    Probe().tableQuery = [](int index, int& block, int& page) {
      block = 10 + index;
      page = 1;
      return 1;
    };
    std::map<std::pair<int, int>, std::vector<u8>> seen;  // (index, socket) -> page bytes
    Probe().tableAnalyze = [&](int index, u16** pages) {
      for (int s = 0; s < 4; ++s) {
        std::vector<u8>& v = seen[std::pair(index, s)];
        for (u32 w = 0; w < kMain + kSpare; ++w) v.push_back(bbm::kit::BusByte(pages[s], w));
      }
      return true;
    };
    const bool schemeInfo = c.schemeInfo;
    Probe().badBlockInfo = [schemeInfo](u8* info) {
      if (schemeInfo) info[33] = 0x09;
      return schemeInfo;
    };
    rig.AddBadBlocks(0, {40});
    for (int s = 0; s < 4; ++s) {
      rig.dut(s).poke(10, 1, 5, static_cast<u16>(0x10 + s));
      rig.dut(s).poke(11, 1, kMain + 3, static_cast<u16>(0x20 + s));
    }
    ASSERT_NE(rig.Create(), nullptr);
    ASSERT_TRUE(rig.Initialize().ok());
    const auto up = rig.PowerUp();

    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(seen[std::pair(0, s)], rig.dut(s).page(10, 1)) << "socket " << s;
      EXPECT_EQ(seen[std::pair(1, s)], rig.dut(s).page(11, 1)) << "socket " << s;
    }
    if (*c.log) {
      EXPECT_TRUE(rig.host.log_contains(c.log));
    }
    if (c.detection == 1 && !c.schemeInfo) {
      EXPECT_NE(up.code, 0);
      EXPECT_EQ(rig.host.socket_fails(),
                (std::vector<Fail>{{AlgorithmTypes::DEV_OP_TABLE_STYLE, 0xF, 0, 0}}));
    } else {
      EXPECT_EQ(up.code, 0);
      EXPECT_EQ(BadInfo(rig.alg()), c.info);
    }
  }
}

// Page-check style: per block the scheme names a page and gives per word the expected value and
// compare mask; it gets back per word the sockets that differ, and its answer can end the scan.
TEST(RirEdurScan, PageCheckStyleHandsBackPerWordMismatches) {
  RirRig rig;
  UseProbeScheme(rig.host);
  rig.host.set_param("bad block detection", 1);
  Probe().style = BadBlockMgr::BBMARK_PAGECHECK;
  std::vector<int> blocksAsked;
  Probe().markPages = [&](int block) {
    blocksAsked.push_back(block);
    return block == 2 || block == 3 ? 1 : 0;
  };
  Probe().markQuery = [](int, int, int& page, u16* expected, u16* mask) {
    page = 5;
    for (u32 w = 0; w < kMain + kSpare; ++w) {
      expected[w] = 0xFF;
      mask[w] = 0xFF00;
    }
    expected[100] = 0xAB;
    return 1;
  };
  std::map<int, std::vector<u16>> results;
  Probe().markAnalyze = [&](int, int block, u16* r) {
    results[block].assign(r, r + kMain + kSpare);
    return static_cast<u16>(block == 3 ? 0x0100 : 0);  // socket 0 ends the scan at block 3
  };
  Probe().badBlockInfo = [](u8* info) {
    info[2] = 0x02;
    return true;
  };
  rig.dut(2).poke(2, 5, 100, 0xAB);
  rig.dut(1).poke(2, 5, 7, 0x00);
  rig.StartJob();

  ASSERT_EQ(results.size(), 2u);
  std::vector<u16> want(kMain + kSpare, 0);
  want[7] = 0x2;
  want[100] = 0xB;  // every socket but DUT 2 reads 0xFF there
  EXPECT_EQ(results[2], want);
  EXPECT_EQ(blocksAsked, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(BadInfo(rig.alg()), (Info{{2, 0x02}}));
}

// On a x16 device the table pages reach the scheme as the device's bus words, most significant
// byte first, whatever the host's byte order: read through the kit's accessor, or condensed by
// BBTable_Flexmemcpy, they give the words the devices hold.
TEST(RirEdurScan, X16TablePagesArriveAsBigEndianBusWords) {
  sim::NandConfig cfg = BuiltInNandConfig();
  cfg.bus_width = 16;
  cfg.main_words = 2048;
  cfg.spare_words = 64;
  RirRig rig(cfg);
  UseTableProbe(rig, 1, 1);
  std::vector<u16> words[4];
  std::vector<u8> condensed[4];
  Probe().tableAnalyze = [&](int, u16** pages) {
    for (int s = 0; s < 4; ++s) {
      for (u32 w = 0; w < 2048 + 64; ++w) words[s].push_back(bbm::kit::BusWord(pages[s], w));
      condensed[s].resize(2 * (2048 + 64));
      rig.alg().m_bb_mgr_p->BBTable_Flexmemcpy(condensed[s].data(), reinterpret_cast<u8*>(pages[s]),
                                               0, 16);
    }
    return true;
  };
  for (int s = 0; s < 4; ++s) {
    rig.dut(s).poke(10, 1, 5, static_cast<u16>(0x1234 + s));
    rig.dut(s).poke(10, 1, 2048 + 3, static_cast<u16>(0xAB00 + s));
  }
  rig.StartJob();
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    ASSERT_EQ(words[s].size(), 2048u + 64);
    EXPECT_EQ(words[s][5], 0x1234 + s);
    EXPECT_EQ(words[s][2048 + 3], 0xAB00 + s);
    EXPECT_EQ(words[s][6], 0xFFFF);
    EXPECT_EQ(condensed[s], rig.dut(s).page(10, 1)) << "the device's bytes, first byte first";
  }
}

// A 0 answer of the table query ("no such page") ends the table, and one of the mark query ends
// that block's pages: no page the scheme did not name is read for it.
TEST(RirEdurScan, ZeroQueryAnswersEndTheTableOrTheBlocksPages) {
  {
    RirRig rig;
    UseTableProbe(rig, 3, 1);
    Probe().tableQuery = [](int index, int& block, int& page) {
      if (index > 0) return 0;
      block = 10;
      page = 1;
      return 1;
    };
    std::vector<int> analysed;
    Probe().tableAnalyze = [&](int index, u16**) {
      analysed.push_back(index);
      return true;
    };
    rig.StartJob();
    EXPECT_EQ(analysed, std::vector<int>{0});
    const auto& calls = Probe().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "BB_TableQueryPage(2)"), 0);
  }
  {
    RirRig rig;
    UseProbeScheme(rig.host);
    rig.host.set_param("bad block detection", 1);
    Probe().style = BadBlockMgr::BBMARK_PAGECHECK;
    Probe().markPages = [](int block) { return block < 2 ? 3 : 0; };
    Probe().markQuery = [](int query, int, int& page, u16*, u16*) {
      if (query == 1) return 0;
      page = 5;
      return 1;
    };
    std::vector<std::pair<int, int>> analysed;
    Probe().markAnalyze = [&](int query, int block, u16*) {
      analysed.emplace_back(block, query);
      return u16{0};
    };
    Probe().badBlockInfo = [](u8*) { return true; };
    rig.StartJob();
    EXPECT_EQ(analysed, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
  }
}

// A scheme that says it has a special mark list but gives none would have every block pass as
// good: the scan stops with an error instead.
TEST(RirEdurScan, SpecialMarkWithoutAListIsAnError) {
  RirRig rig;
  UseProbeScheme(rig.host);
  Probe().hasSpecialMark = true;  // and no list
  rig.AddBadBlocks(1, {7});
  ASSERT_NE(rig.Create(), nullptr);
  ASSERT_TRUE(rig.Initialize().ok());
  const auto up = rig.PowerUp();
  EXPECT_EQ(up.error_number(), 553u);
  EXPECT_EQ(up.error_text(), "HasSpecialBBmark() is true but GetSpecialBBmark() is NULL");
}

// On a x16 small-page device "BB: mark position" names the spare word of the mark: the scan
// finds a factory mark there, the image may not carry one there, and a 0x00 word elsewhere in
// the spare area is no mark. The Skip layout then leaves the bad block out.
TEST(RirEdurScan, X16SmallPageMarkPositionIsOneWordForScanAndImage) {
  constexpr u32 kSmallMain = 256;
  constexpr u32 kSmallSpare = 8;
  constexpr u32 kSmallPages = 32;
  constexpr u32 kSmallBlocks = 64;
  constexpr u32 kPosition = 3;
  sim::NandConfig cfg = BuiltInNandConfig();
  cfg.bus_width = 16;
  cfg.main_words = kSmallMain;
  cfg.spare_words = kSmallSpare;
  cfg.pages_per_block = kSmallPages;
  cfg.blocks_per_die = kSmallBlocks;
  cfg.column_cycles = 1;
  cfg.row_cycles = 3;
  cfg.large_page = false;
  cfg.mark_offset = kPosition;
  RirRig rig(cfg);
  rig.params.address_style = 1;
  rig.params.blocks = kSmallBlocks;
  rig.params.image_blocks = kSmallBlocks;
  rig.params.max_bad_blocks = 8;
  rig.host.set_param("SFSPCFY: reserved2", 0);  // small page
  rig.host.set_param("BB: mark position", kPosition);
  rig.AddBadBlocks(1, {2});
  rig.StartJob();
  EXPECT_EQ(BadInfo(rig.alg()), (Info{{2, 0x02}}));

  // Image pages with all-ones spare words but one 0x00 word: at twice the position (no mark),
  // then at the position itself (a mark).
  constexpr u32 kPageBytes = 2 * (kSmallMain + kSmallSpare);
  constexpr u32 kBlocksProgrammed = 4;
  std::vector<u8> image(std::size_t{kBlocksProgrammed} * kSmallPages * kPageBytes);
  for (std::size_t i = 0; i < image.size(); ++i) {
    const bool spare = i % kPageBytes >= 2 * kSmallMain;
    image[i] = spare ? 0xFF : static_cast<u8>(i * 7 + i / kPageBytes);
  }
  auto spareWord = [&](u32 block, u32 page, u32 word) {
    return image.begin() + static_cast<std::ptrdiff_t>((block * kSmallPages + page) * kPageBytes +
                                                       2 * (kSmallMain + word));
  };
  std::fill_n(spareWord(1, 0, 2 * kPosition), 2, 0x00);
  std::fill_n(spareWord(1, 1, kPosition), 2, 0x00);
  auto r = pv_test::ProgramBlocks(rig, image, 0, kBlocksProgrammed);
  EXPECT_EQ(r.error_number(), 553u);
  EXPECT_NE(r.error_text().find("Datafile has invalid bad block mark: blk=1, page=1"),
            std::string::npos)
      << r.error_text();

  std::fill_n(spareWord(1, 1, kPosition), 2, 0xFF);
  r = pv_test::ProgramBlocks(rig, image, 0, kBlocksProgrammed);
  ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  for (int s = 0; s < 4; ++s) pv_test::ExpectSkipLayout(rig, image, kBlocksProgrammed, s);
}

// The order in which the scan asks the scheme: at power-up the scheme's own preparation, the
// scan, the marking request and then every bad block in ascending order with the reports after;
// at power-down the scan and the marking clean-up; SetBadBlockMarks the fresh lists, the scan
// and the reports. With the table style and the scheme's own information, the factory marks are
// not looked at.
TEST(RirEdurScan, OrderOfTheSchemeCallsAroundTheScan) {
  {
    RirRig rig;
    UseProbeScheme(rig.host);
    rig.AddBadBlocks(0, {7});
    rig.AddBadBlocks(2, {7});
    rig.AddBadBlocks(1, {300});
    ASSERT_NE(rig.Create(), nullptr);
    ASSERT_TRUE(rig.Initialize().ok());
    Probe().calls.clear();
    ASSERT_TRUE(rig.PowerUp().ok());
    const std::vector<std::string> reports = {"ReportBadBlock(0x5, 7)", "ReportBadBlock(0x2, 300)"};
    std::vector<std::string> expected = {"ResetVariantBeforeBBScan", "BB_InitialHandleBBMark",
                                         "HasSpecialBBmark", "GetBlocksToMarkBad",
                                         "NewDevicesNotify"};
    expected.insert(expected.end(), reports.begin(), reports.end());
    expected.insert(expected.end(),
                    {"ReportBackBadBlock", "PostBadBlockInfo", "BadBlocksReadNotify"});
    EXPECT_EQ(Probe().calls, expected);

    Probe().calls.clear();
    ASSERT_TRUE(rig.Run([&] {
                     rig.alg().SetBadBlockMarks();
                     return 0;
                   })
                    .ok());
    expected = {"NewDevicesNotify", "BB_InitialHandleBBMark", "HasSpecialBBmark"};
    expected.insert(expected.end(), reports.begin(), reports.end());
    expected.insert(expected.end(), {"PostBadBlockInfo", "BadBlocksReadNotify"});
    EXPECT_EQ(Probe().calls, expected);

    Probe().calls.clear();
    ASSERT_TRUE(rig.PowerDown().ok());
    EXPECT_EQ(Probe().calls, (std::vector<std::string>{"BB_InitialHandleBBMark", "HasSpecialBBmark",
                                                       "CleanUpGetBlocksToMarkBad"}));
  }
  {
    RirRig rig;
    UseTableProbe(rig, 1, 0);
    Probe().badBlockInfo = [](u8* info) {
      info[33] = 0x09;
      return true;
    };
    rig.AddBadBlocks(0, {40});  // a factory mark the scheme's information leaves out
    ASSERT_NE(rig.Create(), nullptr);
    ASSERT_TRUE(rig.Initialize().ok());
    Probe().calls.clear();
    ASSERT_TRUE(rig.PowerUp().ok());
    EXPECT_EQ(Probe().calls,
              (std::vector<std::string>{
                  "ResetVariantBeforeBBScan", "BB_InitialHandleBBMark", "BB_TableGetNumPages",
                  "BB_TableQueryPage(0)", "BB_TableAnalyzeResult(0)", "BB_GetBadBlockInfo",
                  "GetBlocksToMarkBad", "NewDevicesNotify", "ReportBadBlock(0x9, 33)",
                  "ReportBackBadBlock", "PostBadBlockInfo", "BadBlocksReadNotify"}));
  }
}

// The safety identification before each block: a socket that stops answering with its ID ends
// the scan as failed (logged with the block and the socket's host number); with the check
// closed no ID is read during the scan.
TEST(RirEdurScan, SafetyIdentificationDuringTheScan) {
  RirRig rig;
  rig.StartJob();
  rig.dut(1).set_id_word(1, 0x11);
  rig.host.socket_fail_answer = false;
  rig.host.clear_calls();
  RirEdur& r = rig.alg();
  EXPECT_EQ(rig.Run([&] { return r.BadBlockMemUpdate(r.m_SecondaryBadBlockInfo_p); }).code, 1);
  EXPECT_TRUE(rig.host.log_contains(
      "RirEdur::BadBlockMemUpdate(): ID read failed at blk=0 on socket(s): 3, "));
  EXPECT_EQ(rig.host.calls_starting("ScanNotice"),
            (std::vector<std::string>{"ScanNotice(0)", "ScanNotice(1)"}));

  r.m_bNoSafetyIDCheck = true;
  rig.dut(0).clear_trace();
  EXPECT_EQ(rig.Run([&] { return r.BadBlockMemUpdate(r.m_SecondaryBadBlockInfo_p); }).code, 0);
  EXPECT_EQ(rig.dut(0).count_commands(0x90), 0u);
  EXPECT_EQ(rig.dut(0).count_commands(0x30), 2u * rig.params.blocks);
}

// The mark pages are worked out once for the module's life; the module reset forgets them.
TEST(RirEdurScan, MarkPagesAreKeptUntilTheModuleReset) {
  RirRig rig;
  rig.StartJob();
  RirEdur& r = rig.alg();
  ASSERT_EQ(r.GetBBMarkPages(0), 2);
  r.m_dev_parms_p->reserved4 = 0x10;
  EXPECT_EQ(r.GetBBMarkPages(0), 2);
  rir_edur_module::ResetScanModuleState();
  EXPECT_EQ(r.GetBBMarkPages(0), 1);
  EXPECT_EQ(r.GetRealBBMarkPage(0, 0), 63);
  EXPECT_EQ(r.GetRealBBMarkPage(0, 4), 4);
  EXPECT_NE(ose::console_text().find("GetRealBBMarkPage non right condition met!\n"),
            std::string::npos);
}

// ---- the image's own marks ------------------------------------------------------------------

// A page of image data with the given spare bytes (the rest all ones).
std::vector<u8> ImagePage(std::initializer_list<std::pair<u32, u8>> spare, u32 main = kMain,
                          u32 spareBytes = kSpare) {
  std::vector<u8> page(main + spareBytes, 0xFF);
  for (auto [offset, value] : spare) page[main + offset] = value;
  return page;
}

class ImageMarkTest : public testing_support::RirEdurTest {
 protected:
  void SetUp() override {
    RirEdurTest::SetUp();
    ASSERT_TRUE(rig.Initialize().ok());
  }
  testing_support::OpResult Check(std::vector<u8>& page, BadBlockMgr::DATA_MODE_E mode,
                                  const u16* codes, int socket = 0, u32 words = kMain + kSpare) {
    u8* data[4] = {};
    for (int s = 0; s < 4; ++s)
      if (mode == BadBlockMgr::common || s == socket) data[s] = page.data();
    return rig.Run([&] {
      rig.alg().CheckImageBadBlkmark(words, data, mode, 3, 1, codes);
      return 0;
    });
  }
};

// Without a code list the byte at the mark offset must be all ones; the check is off once the
// program path has finished and for pages without spare data.
TEST_F(ImageMarkTest, MarkByteAtTheOffsetMustBeAllOnes) {
  std::vector<u8> good = ImagePage({{1, 0x00}});
  EXPECT_TRUE(Check(good, BadBlockMgr::common, nullptr).ok());

  std::vector<u8> bad = ImagePage({{0, 0x00}});
  const auto r = Check(bad, BadBlockMgr::common, nullptr);
  EXPECT_EQ(r.error_number(), 553u);
  EXPECT_EQ(r.error_text(), "Datafile has invalid bad block mark: blk=3, page=1\n");
  EXPECT_TRUE(
      rig.host.log_contains("m_DataWidth = 8, m_bUse8BitBadBlockMarking = 0, "
                            "adjustedBBMarkOffset = 0, m_BadBlkmarkOffset = 0\n"));

  EXPECT_TRUE(Check(bad, BadBlockMgr::common, nullptr, 0, kMain).ok());
  rig.alg().m_bProgramDone = true;
  EXPECT_TRUE(Check(bad, BadBlockMgr::common, nullptr).ok());
}

// With a code list a page is acceptable when an odd code finds its word all ones, or when even
// codes were met and none found its word marked; per-socket pages name the socket.
TEST_F(ImageMarkTest, CodeListsDecidePerWord) {
  const u16 evenOnly[] = {0, 2, 15};
  const u16 oddThenEven[] = {1, 2, 15};
  const struct {
    const char* name;
    const u16* codes;
    std::initializer_list<std::pair<u32, u8>> spare;
    bool ok;
  } cases[] = {
      {"even code, word all ones", evenOnly, {{0, 0x00}}, true},
      {"even code, word marked", evenOnly, {{1, 0x00}}, false},
      {"odd code proves good", oddThenEven, {{1, 0x00}}, true},
      {"odd code not all ones, even marked", oddThenEven, {{0, 0x00}, {1, 0x00}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<u8> page = ImagePage(c.spare);
    EXPECT_EQ(Check(page, BadBlockMgr::common, c.codes).ok(), c.ok);
  }
  std::vector<u8> marked = ImagePage({{1, 0x00}});
  EXPECT_EQ(Check(marked, BadBlockMgr::common, evenOnly).error_text(),
            "Datafile has invalid bad block mark: blk=3, page=1 BBmark != NULL i =  2\n");
  EXPECT_EQ(Check(marked, BadBlockMgr::per_socket, evenOnly, 1).error_text(),
            "Datafile has invalid bad block mark: blk=3, page=1 skt=3 BBmark != NULL i =  2\n");
  EXPECT_TRUE(rig.host.log_contains("blk=3, page=1 skt=3 BBmark != NULL"));
}

// A list without an end code is walked no further than the image page's spare words.
TEST_F(ImageMarkTest, CodeListWithoutEndCodeStopsAtTheSpareArea) {
  std::vector<u16> codes(kSpare, 0);  // no end code: one code per spare word, exactly
  codes.back() = 1;
  std::vector<u8> page = ImagePage({{kSpare - 1, 0x00}});
  EXPECT_EQ(Check(page, BadBlockMgr::common, codes.data()).error_text(),
            "Datafile has invalid bad block mark: blk=3, page=1 BBmark != NULL i =  255\n");
  // A shorter page in the image: only its own spare words are looked at.
  std::vector<u8> shortPage(kMain + 16, 0xFF);
  shortPage[kMain + 15] = 0x00;
  std::vector<u16> shortCodes(16, 0);
  shortCodes.back() = 2;
  EXPECT_EQ(Check(shortPage, BadBlockMgr::common, shortCodes.data(), 0, kMain + 16).error_number(),
            553u);
}

// On a x16 device the image's mark is the word at the offset (in the bits the mark mask leaves
// open) or, with 8-bit marking, the byte of the lane the host's setting chooses.
TEST_F(ImageMarkTest, X16ImageMarks) {
  RirEdur& r = rig.alg();
  r.m_DataWidth = 16;
  r.m_PageMainSize = 2048;
  r.m_PageSpareSize = 64;
  r.m_PageSize = 2112;
  r.m_BadBlkmarkOffset = 1;
  const struct {
    const char* name;
    bool eightBit;
    bool laneLow;
    u16 mask;
    u32 byte;  // spare byte set to 0x00
    bool ok;
  } cases[] = {
      {"word, high byte marked", false, false, 0x0000, 2, false},
      {"word, high byte not compared", false, false, 0xFF00, 2, true},
      {"word, low byte marked", false, false, 0xFF00, 3, false},
      {"8-bit high lane: even byte", true, false, 0, 2, false},
      {"8-bit high lane ignores the odd byte", true, false, 0, 3, true},
      {"8-bit low lane: odd byte", true, true, 0, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    r.m_bUse8BitBadBlockMarking = c.eightBit;
    r.m_BBMarkCompMask = c.mask;
    rig.host.set_option(8, c.laneLow);
    std::vector<u8> page = ImagePage({{c.byte, 0x00}}, 4096, 128);
    EXPECT_EQ(Check(page, BadBlockMgr::common, nullptr, 0, 2112).ok(), c.ok);
  }
}

// ---- bad-block information helpers ----------------------------------------------------------

class ScanHelperTest : public testing_support::RirEdurTest {};

TEST_F(ScanHelperTest, BlockBeyondTheDeviceIsAnAssertion) {
  ASSERT_TRUE(rig.Initialize().ok());
  const auto r = rig.Run([&] { return rig.alg().IsBlockBad(0, 2048); });
  EXPECT_EQ(r.error_number(), 32u);
  EXPECT_EQ(r.error_text(), "assert failed: nBlockNum<m_DevBlocks");
}

TEST(RirEdurScan, SocketsWithDataForAPage) {
  RirRig rig;
  rig.StartJob();
  RirEdur& r = rig.alg();
  u8 x = 0;
  u8* all[4] = {&x, &x, &x, &x};
  u8* none[4] = {};
  u8* two[4] = {&x, nullptr, &x, nullptr};
  u8* threeOfThree[4] = {&x, &x, &x, nullptr};
  EXPECT_EQ(r.CheckDutlife(BadBlockMgr::common, all), 0xFFu);
  EXPECT_EQ(r.CheckDutlife(BadBlockMgr::common, none), 0u);
  EXPECT_EQ(r.CheckDutlife(BadBlockMgr::per_socket, all), 0xFFu);
  EXPECT_EQ(r.CheckDutlife(BadBlockMgr::per_socket, none), 0u);
  EXPECT_EQ(r.CheckDutlife(BadBlockMgr::per_socket, two), 0x5u);
  rig.board.fpga().set_dut_mask(0x7);  // DUT 3 not in the job
  EXPECT_EQ(r.CheckDutlife(BadBlockMgr::per_socket, threeOfThree), 0xFFu);
}

// ---- marking and filling --------------------------------------------------------------------

// The scheme's blocks to mark bad count as bad from power-up on; at the first program each is
// written with the scheme's mark page in its own socket only, unless it was bad there already.
// List entries beyond the device are left alone.
TEST(RirEdurMarking, NewBadBlocksAreMarkedInTheirOwnSocket) {
  RirRig rig;
  UseProbeScheme(rig.host);
  static u32 lists[4][3] = {{50, 5000, 51}, {}, {60, 2}, {}};
  static int counts[4] = {3, 0, 2, 0};
  Probe().blocksToMarkBad = [](int* count, u32** list, u8* pageBuf, int* pageCount) {
    for (int s = 0; s < 4; ++s) {
      count[s] = counts[s];
      list[s] = lists[s];
    }
    pageBuf[kMain] = 0x00;
    pageBuf[10] = 0x3C;
    *pageCount = 2;
    return 0;
  };
  rig.AddBadBlocks(2, {2});
  rig.StartJob();
  EXPECT_EQ(BadInfo(rig.alg()), (Info{{2, 0x04}, {50, 0x01}, {51, 0x01}, {60, 0x04}}));
  EXPECT_EQ(BadInfo(rig.alg(), rig.alg().m_pInitialBadBlocks), (Info{{2, 0x04}}));

  std::vector<u8> image(std::size_t{2} * kPages * (kMain + kSpare), 0xFF);
  ImagePageInfo info = RirRig::Window(image, 0, 0, 1);
  const auto r = rig.Run([&] { return rig.alg().Program(info); });
  ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  for (auto [s, b] : {std::pair{0, 50u}, {0, 51u}, {2, 60u}}) {
    for (u32 p : {0u, 1u}) {
      const std::vector<u8> page = rig.dut(s).page(b, p);
      EXPECT_EQ(page[kMain], 0x00) << s << ":" << b << ":" << p;
      EXPECT_EQ(page[10], 0x3C);
    }
    EXPECT_TRUE(rig.dut(s).page_is_erased(b, 2));
    for (int other = 0; other < 4; ++other)
      if (other != s) {
        EXPECT_TRUE(rig.dut(other).page_is_erased(b, 0)) << other << ":" << b;
      }
  }
  EXPECT_EQ(rig.dut(2).page(2, 0)[10], 0xFF);  // bad at the first scan: not written again
  EXPECT_TRUE(rig.host.socket_fails().empty());
  EXPECT_NE(ose::console_text().find("RirEdur::WriteNewBadBlocks(): Marking New Bad Blocks:"
                                     "DUT0-50, DUT0-51, DUT2-60, \n"),
            std::string::npos);
}

// "Fill bad block with zero": the first program fills pages 0 and 1 of each bad block with
// zeros in the sockets where it is bad; a scheme that erases first has the erase finished before
// the pages are programmed, even when the erase outlasts the program time-out.
TEST(RirEdurMarking, FillBadBlocksWithZerosAfterTheirErase) {
  for (bool eraseFirst : {false, true}) {
    SCOPED_TRACE(eraseFirst ? "erase first" : "no erase");
    sim::NandConfig cfg = BuiltInNandConfig();
    cfg.busy_erase = 50;
    RirRig rig(cfg);
    rig.parms.program_timeout = 20;
    UseProbeScheme(rig.host);
    rig.host.set_param("Fill bad block with zero", 1);
    Probe().eraseBeforeFill = eraseFirst;
    rig.AddBadBlocks(1, {9});
    rig.dut(1).poke(9, 5, 0, 0x12);
    rig.StartJob();

    std::vector<u8> image(std::size_t{kPages} * (kMain + kSpare), 0xFF);
    ImagePageInfo info = RirRig::Window(image, 0, 0, 1);
    ASSERT_TRUE(rig.Run([&] { return rig.alg().Program(info); }).ok());
    EXPECT_TRUE(rig.host.socket_fails().empty());
    for (u32 p : {0u, 1u}) EXPECT_EQ(rig.dut(1).page(9, p), std::vector<u8>(kMain + kSpare, 0));
    EXPECT_EQ(rig.dut(1).page_is_erased(9, 5), eraseFirst);
    for (int s : {0, 2, 3}) EXPECT_TRUE(rig.dut(s).page_is_erased(9, 0));
  }
}

// SetBadBlockMarks scans again, hands the scheme the blocks found and erases the devices
// around them; its page buffer goes back to the host.
TEST(RirEdurMarking, SetBadBlockMarksRescansReportsAndErases) {
  RirRig rig;
  rig.AddBadBlocks(1, {4});
  rig.StartJob();
  rig.AddBadBlocks(3, {70});  // bad since power-up
  rig.dut(0).poke(10, 0, 0, 0x00);
  rig.dut(3).poke(70, 0, 0, 0x00);
  const std::size_t allocations = rig.host.outstanding_allocations();

  ASSERT_TRUE(rig.Run([&] {
                   rig.alg().SetBadBlockMarks();
                   return 0;
                 })
                  .ok());
  EXPECT_EQ(BadInfo(rig.alg()), (Info{{4, 0x02}, {70, 0x08}}));
  EXPECT_EQ(SchemeList(rig.alg(), 1), std::vector<u32>{4});
  EXPECT_EQ(SchemeList(rig.alg(), 3), std::vector<u32>{70});
  EXPECT_TRUE(rig.dut(0).page_is_erased(10, 0));
  EXPECT_EQ(rig.dut(3).page(70, 0)[0], 0x00);
  EXPECT_EQ(rig.host.outstanding_allocations(), allocations);
}

// What the first program writes into bad blocks (the scheme's mark of a new bad block, the zero
// fill, the marks of handling type 88) checks no program status: the block is bad already. A
// page the block refuses keeps what it held and fails no socket; the block's other pages are
// written and the image goes on.
TEST(RirEdurMarking, APageABadBlockRefusesFailsNoSocket) {
  struct Case {
    const char* what;
    u32 main;  // page main bytes (the spare is main / 32)
    std::function<void(RirRig&)> setup;
    int socket;
    u32 block;
    u32 refused;
    u32 written;  // another page of the block, whose byte `at` the write clears
    u32 at;
  };
  const Case cases[] = {
      {"new bad block", kMain,
       [](RirRig& rig) {
         UseProbeScheme(rig.host);
         Probe().blocksToMarkBad = [](int* count, u32** list, u8* pageBuf, int* pageCount) {
           static u32 blocks[] = {50};
           count[0] = 1;
           list[0] = blocks;
           pageBuf[kMain] = 0x00;
           *pageCount = 2;
           return 0;
         };
       },
       0, 50, 1, 0, kMain},
      {"zero fill", kMain,
       [](RirRig& rig) {
         UseProbeScheme(rig.host);
         rig.host.set_param("Fill bad block with zero", 1);
         rig.AddBadBlocks(1, {9});
       },
       1, 9, 0, 1, 5},
      {"handling type 88", 2048,
       [](RirRig& rig) {
         rig.host.set_param("Bad block handling type", 88);
         rig.AddBadBlocks(3, {12});
       },
       3, 12, 1, 2, 2053},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::NandConfig cfg = BuiltInNandConfig();
    cfg.main_words = c.main;
    cfg.spare_words = c.main / 32;
    RirRig rig(cfg);
    c.setup(rig);
    rig.StartJob();
    rig.dut(c.socket).fail_program(c.block, c.refused);
    const std::vector<u8> held = rig.dut(c.socket).page(c.block, c.refused);

    std::vector<u8> image(std::size_t{kPages} * (c.main + c.main / 32), 0xFF);
    ImagePageInfo info = RirRig::Window(image, 0, 0, 1);
    const auto r = rig.Run([&] { return rig.alg().Program(info); });
    ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
    EXPECT_TRUE(rig.host.socket_fails().empty());
    EXPECT_EQ(rig.dut(c.socket).page(c.block, c.refused), held);
    EXPECT_EQ(rig.dut(c.socket).page(c.block, c.written)[c.at], 0x00);
  }
}

TEST(RirEdurMarking, MarkBadBlockNeedsATwoKilobytePage) {
  RirRig rig;
  rig.StartJob();
  const auto r = rig.Run([&] {
    rig.alg().MarkBadBlock();
    return 0;
  });
  EXPECT_EQ(r.error_number(), 552u);
  EXPECT_EQ(r.error_text(), "MarkBadBlock() can only run with large page device!");
}

}  // namespace
