// BBM ZIMG: the QMP template walk, the table pages in each socket's two highest good blocks and
// their read-back, the two block heads with their CRC, and the AFM spare ECC of both.
#include "bbm/schemes/BBMgr_BBM_ZIMG.h"

#include <gtest/gtest.h>

#include "bbm/ecc/stm_ecc_reference.h"
#include "bbm/ecc/zimg_crc_reference.h"
#include "partition_cases.h"
#include "qmp_cases.h"
#include "zimg_pages.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using qmpcases::kNone;

constexpr u32 kId = 75;
constexpr Geometry kGeo{.dev_blocks = 64,
                        .img_blocks = 64,
                        .pages_per_block = 64,
                        .max_bad = 8,
                        .main_words = 2048,
                        .spare_words = 64};
// Partition 1 on 1-39, partition 2 (KFS0) from 40, partition 3 (KFS1) from 52.
const std::vector<qmpcases::Part> kParts = {{1, 39, 30}, {40, 51, 10}, {52, 59, 6}};

void SetKeys(SchemeHarness& h, u32 total = 2, u32 version = 1) {
  qmpcases::SetQmp(h, kParts);
  h.host().set_param("ZIMG: SwVersion", version);
  h.host().set_param("ZIMG: TotalBlocks", total);
}

TEST(BbmZimgScheme, TableBlocksHeadsAndTheirPages) {
  SchemeHarness h(kGeo);
  SetKeys(h);
  h.Create(kId);
  for (const u32 b : {40u, 41u, 42u, 52u, 53u, 54u, 62u, 63u})
    EXPECT_TRUE(h.host().BlockSelected(1, b)) << b;
  EXPECT_FALSE(h.host().BlockSelected(1, 60));
  // Socket 1: a bad block behind KFS0's blocks; socket 2: the two top blocks (tables on 61
  // and 60); socket 3: the three top blocks (the second table on 59, below D - 4).
  const bbmtest::SocketLists bad = {{{}, {44}, {62, 63}, {61, 62, 63}}};
  ASSERT_FALSE(h.Scan(bad));
  EXPECT_TRUE(h.host().log_contains("Dut 3 BB in the BBT area exceed 2, cause BBT to block 59\n"));
  ASSERT_EQ(h.host().socket_fails().size(), 1u);
  EXPECT_EQ(h.host().socket_fails()[0],
            (host::SocketFailRecord{AlgorithmTypes::DEV_OP_PROGRAM, 8, 63, 59}));
  const bbmtest::SocketLists map = h.Translation();
  const std::array<std::array<u32, 2>, 4> tables = {{{63, 62}, {63, 62}, {61, 60}, {60, 59}}};
  for (u32 s = 0; s < 4; ++s) {
    EXPECT_EQ(map[s][63], tables[s][0]) << s;
    EXPECT_EQ(map[s][62], tables[s][1]) << s;
  }
  // Partition 3's window 52-59 maps logical 59 to block 59, socket 3's second table: that
  // logical block (not selected) gives it up.
  EXPECT_EQ(map[3][59], kNone);
  EXPECT_EQ(map[1][44], 45u);
  const bbmtest::Devices dev = h.Program();
  EXPECT_TRUE(dev[3].empty());  // socket 3 was failed
  for (u32 s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    for (u32 t = 0; t < 2; ++t)
      zimgpages::ExpectTablePage(dev[s].at({tables[s][t], 0}), t == 1, bad[s]);
    // Page 1 of the table block is the image's.
    EXPECT_EQ(dev[s].at({tables[s][0], 1}), h.ImagePage(63, 1));
    // KFS0 (from logical 40) and KFS1 (from 52): the distances of logical S + 3 and S + 4.
    const std::vector<u32> kfs0 = {map[s][43] - map[s][40], map[s][44] - map[s][40]};
    const std::vector<u32> kfs1 = {map[s][55] - map[s][52], map[s][56] - map[s][52]};
    if (s < 2) {
      EXPECT_EQ(kfs0, (std::vector<u32>{3, s == 0 ? 4u : 5u}));
    }
    for (u32 k = 0; k < 3; ++k) {
      zimgpages::ExpectHead(dev[s], map[s][40 + k], 1, kfs0, 64);
      zimgpages::ExpectHead(dev[s], map[s][52 + k], 1, kfs1, 64);
    }
  }
}

TEST(BbmZimgScheme, TableReadBack) {
  // The first job's devices: tables in blocks 63 and 62 of every socket.
  SchemeHarness first(kGeo);
  SetKeys(first);
  first.Create(kId);
  const bbmtest::SocketLists bad = {{{}, {5, 44}, {30}, {}}};
  ASSERT_FALSE(first.Scan(bad));
  const bbmtest::Devices programmed = first.Program();

  struct Case {
    const char* what;
    std::function<void(bbmtest::Devices&)> change;
    std::vector<bbmtest::TableRead> reads;
    std::optional<bbmtest::SocketLists> info;
    std::vector<host::SocketFailRecord> fails;
  };
  const auto erase_table = [](bbmtest::Devices& d, u32 s, u32 b) { d[s].erase({b, 0}); };
  const std::vector<Case> cases = {
      {"every socket programmed", {}, {{0, 63, 0}}, bad, {}},
      {"socket 1 fresh",
       [&](bbmtest::Devices& d) { d[1].clear(); },
       {{0, 63, 0}, {1, 62, 0}},
       bbmtest::SocketLists{{{}, {}, {30}, {}}},
       {{AlgorithmTypes::DEV_OP_MISC, 2, 0x4242, 1}}},
      {"socket 2 with its mirror only",
       [&](bbmtest::Devices& d) { erase_table(d, 2, 63); },
       {{0, 63, 0}, {1, 62, 0}},
       bad,
       {}},
      {"all fresh", [&](bbmtest::Devices& d) { d = {}; }, {{0, 63, 0}, {1, 62, 0}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bbmtest::Devices d = programmed;
    if (c.change) c.change(d);
    SchemeHarness h(kGeo);
    SetKeys(h);
    h.host().set_param("bad block detection", 2);
    h.Create(kId);
    h.scheme().BB_InitialHandleBBMark();
    EXPECT_EQ(h.TableScan(d), c.reads);
    EXPECT_EQ(h.BadBlockInfo(), c.info);
    EXPECT_EQ(h.host().socket_fails(), c.fails);
    EXPECT_EQ(h.host().log_contains("Fresh and Reprogram devices are mixed 0"), !c.fails.empty());
  }
}

TEST(BbmZimgScheme, ATableThatRecordsItsOwnBlockBad) {
  SchemeHarness first(kGeo);
  SetKeys(first);
  first.Create(kId);
  ASSERT_FALSE(first.Scan({}));
  bbmtest::Devices d = first.Program();
  for (u32 s = 0; s < 4; ++s) d[s][{63, 0}][63 / 4] = 0x3F;  // block 63's two bits 00
  struct Case {
    u32 debug;
    std::string line;  // "" none
    bool selected;
  };
  const std::vector<Case> cases = {
      {0, "", true},
      {1, "BBmark found: s:4 b:63 i:0, Disabling Erase & Program for BBTABLE block.", false},
      {2, "BBmark found: s:4 b:63 i:0, Enabling Erase & Program for BBTABLE block.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.debug);
    SchemeHarness h(kGeo);
    SetKeys(h);
    h.host().set_param("bad block detection", 2);
    h.host().set_param("Debug Messages in Eventlog", c.debug);
    h.Create(kId);
    h.scheme().BB_InitialHandleBBMark();
    h.TableScan(d);
    EXPECT_EQ(h.host().log_contains("BBmark found"), !c.line.empty());
    EXPECT_TRUE(c.line.empty() || h.host().log_contains(c.line)) << c.line;
    EXPECT_EQ(h.host().BlockSelected(0, 63), c.selected);
    EXPECT_EQ(h.host().BlockSelected(1, 63), c.selected);
    EXPECT_EQ(h.BadBlockInfo(), bbmtest::SocketLists{});
  }
}

TEST(BbmZimgScheme, TableBlocksPastAShortImageAreProgrammedOnce) {
  // The image ends before the table blocks: the pre-program step writes them from 0xFF and
  // leaves them selected; the scheme takes them out of the main pass.
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .pages_per_block = 16, .max_bad = 4});
  qmpcases::SetQmp(h, {{1, 9, 6}});
  h.SetImage(std::vector<u8>(4 * 16 * 528, 0x11));
  h.Create(kId);
  ASSERT_FALSE(h.Scan({}));
  const bbmtest::Devices dev = h.Program();  // strict: no page twice
  EXPECT_TRUE(dev[0].count({15, 0}));
  EXPECT_FALSE(h.host().BlockSelected(1, 15));
}

TEST(BbmZimgScheme, NoPartitionUsedLeavesOnlyTheTableBlocksSelected) {
  // No image block has a block to go to: none stays selected but the two table blocks.
  SchemeHarness h(kGeo);
  qmpcases::SetQmp(h, {});
  h.Create(kId);
  EXPECT_EQ(partcases::Selected(h, 64), (std::vector<u32>{62, 63}));
  ASSERT_FALSE(h.Scan({{{}, {5}, {63}, {}}}));
  const bbmtest::Devices dev = h.Program();
  for (const auto& e : dev[2]) EXPECT_GE(e.first.first, 61u);  // the table blocks only
  zimgpages::ExpectTablePage(dev[2].at({62, 0}), false, {63});
}

TEST(BbmZimgScheme, ImageBlocksOnATableBlockFailTheirSocket) {
  // The partition fills the device below its top two blocks. Socket 0's top two are bad, so its
  // tables take blocks 5 and 4; socket 1's top one, so the second table takes block 5. Both
  // hold image data the host programs: those sockets fail, not pass without that data.
  SchemeHarness h({.dev_blocks = 8,
                   .img_blocks = 8,
                   .pages_per_block = 16,
                   .max_bad = 4,
                   .main_words = 2048,
                   .spare_words = 64});
  qmpcases::SetQmp(h, {{0, 5, 6}});
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{6, 7}, {7}, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("Blocks 4 and 6 of DUT4 both go to block 4"));
  EXPECT_TRUE(h.host().log_contains("Blocks 5 and 6 of DUT3 both go to block 5"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 1, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}}));
  const bbmtest::SocketLists map = h.Translation();
  EXPECT_EQ(map[2], (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(BbmZimgScheme, ASocketFailedAlreadyIsNotFailedAgainForTheTables) {
  // Window 32-63 on 64 blocks. A socket the shortage or its table search failed leaves the job
  // there; that its data also reach a table block fails it no second time.
  using host::SocketFailRecord;
  constexpr auto kMisc = AlgorithmTypes::DEV_OP_MISC;
  struct Case {
    const char* what;
    u32 length;
    bbmtest::SocketLists bad;
    std::vector<SocketFailRecord> fails;
  };
  const std::vector<Case> cases = {
      {"a Length above the window: every socket short, socket 2's data on 62 and 63",
       40,
       {{{}, {}, {35, 36}, {}}},
       {{kMisc, 1, 0, 1}, {kMisc, 2, 0, 1}, {kMisc, 4, 0, 1}, {kMisc, 8, 0, 1}}},
      {"socket 2 short by one, its data on 62 and 63",
       30,
       {{{}, {}, {35, 36, 37}, {}}},
       {{kMisc, 4, 0, 1}}},
      {"socket 3's tables below D - 4, its data on 59",
       28,
       {{{}, {}, {}, {61, 62, 63}}},
       {{AlgorithmTypes::DEV_OP_PROGRAM, 8, 63, 59}}},
      {"socket 1's data on 62 only: failed once, by the tables",
       30,
       {{{}, {33, 34}, {}, {}}},
       {{kMisc, 2, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    qmpcases::SetQmp(h, {{32, 63, c.length}});
    h.Create(kId);
    ASSERT_FALSE(h.Scan(c.bad));
    EXPECT_EQ(h.host().socket_fails(), c.fails);
  }
}

TEST(BbmZimgScheme, SettingsAndGeometryChecks) {
  struct Case {
    const char* what;
    Geometry geo;
    std::function<void(SchemeHarness&)> more;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a head partition number of 0", kGeo,
       [](SchemeHarness& h) { h.host().set_param("ZIMG: BlockHeadStartPartition", 0); },
       "ZIMG: BlockHeadStartPartition = 0 is outside 1 to 15"},
      {"a head partition number of 16", kGeo,
       [](SchemeHarness& h) { h.host().set_param("ZIMG: BlockHeadStartPartition", 16); },
       "ZIMG: BlockHeadStartPartition = 16 is outside 1 to 15"},
      {"more entries than a head holds", kGeo,
       [](SchemeHarness& h) { h.host().set_param("ZIMG: TotalBlocks", 32767); },
       "ZIMG: TotalBlocks = 32767 exceeds the 32766 entries of a block head"},
      {"entries past the device", kGeo,
       [](SchemeHarness& h) { h.host().set_param("ZIMG: TotalBlocks", 10); },
       "ZIMG: TotalBlocks = 10: the head from block 52 reaches past the device's 64 blocks"},
      {"blocks too small for a head",
       {.dev_blocks = 64,
        .img_blocks = 64,
        .pages_per_block = 32,
        .main_words = 2048,
        .spare_words = 64},
       {},
       "A block of 65536 main bytes cannot hold the 131072-byte block head"},
      {"a spare area too small for the sector codes",
       {.dev_blocks = 64,
        .img_blocks = 64,
        .pages_per_block = 64,
        .main_words = 2048,
        .spare_words = 32},
       {},
       "Page Size is not supported"},
      {"more blocks than the map holds",
       {.dev_blocks = 8200,
        .img_blocks = 4,
        .pages_per_block = 64,
        .main_words = 2048,
        .spare_words = 64},
       {},
       "The bad block table holds 8192 blocks; the device has 8200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.geo);
    SetKeys(h);
    if (c.more) c.more(h);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  // Small blocks are fine without heads: partitions 3 and 4 not defined.
  SchemeHarness small({.dev_blocks = 64, .img_blocks = 64, .main_words = 2048, .spare_words = 64});
  qmpcases::SetQmp(small, {{1, 39, 30}, {40, 50, 5}});
  small.host().set_param("ZIMG: BlockHeadStartPartition", 3);
  small.Create(kId);
  ASSERT_FALSE(small.Scan({}));
  const bbmtest::Devices dev = small.Program();
  EXPECT_EQ(dev[0].at({40, 0}), small.ImagePage(40, 0));  // no head in an undefined partition
  u32 phys[4];
  EXPECT_EQ(small.scheme().GetPreProgBlock(1, phys), 62u);
  EXPECT_TRUE(small.host().log_contains("BBMgr_BBM_ZIMG- PreProgram (BB-table) Block # 62 "));
  small.ExpectError([&] { small.scheme().GetPreProgBlock(2, phys); }, 553,
                    "GetPreProgBlock =>Paremeter Out of range");
}

}  // namespace
