// The multi bad-block scheme with the BCH-coded table: the group rule and the skip rule per
// socket, the two table copies on the top good blocks of the reserve, the table pages byte for
// byte (their codes by long division), the table read back and written again with a raised
// version, the must-be-good blocks, and the refused settings.
#include "bbm/schemes/BBMgr_MBBS_MPF_BCH4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "mbbs_bch4_cases.h"
#include "support/bbm/scheme_harness.h"

namespace mbbs_bch4_test {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;

constexpr u32 kId = 249;
constexpr u32 kD = 64;
constexpr u32 kNone = 0xFFFFFFFFu;
const bbmtest::Geometry kGeo{.dev_blocks = kD,
                             .img_blocks = kD,
                             .pages_per_block = 4,
                             .max_bad = 8,
                             .main_words = 2048,
                             .spare_words = 64};

struct Part {
  u32 start, length, size;
};
// Partition 0 in groups of three, partition 1 skipped; the top four blocks hold the tables.
const std::vector<Part> kParts = {{0, 6, 6}, {6, 40, 50}};

SchemeHarness& With(SchemeHarness& h, const std::vector<Part>& parts = kParts) {
  for (u32 i = 0; i < parts.size(); ++i) {
    const std::string n = "ALG_MBBS: Partition " + std::to_string(i) + " ";
    h.host().set_param(n + "Start", parts[i].start);
    h.host().set_param(n + "Length", parts[i].length);
    h.host().set_param(n + "Size", parts[i].size);
  }
  return h;
}

// One socket's map: partition 0's good blocks in place, partition 1 skipped from block 6, the
// table copies on the top two good blocks of 63 .. 60.
std::vector<u32> Map(const std::vector<u32>& bad) {
  const std::set<u32> b(bad.begin(), bad.end());
  std::vector<u32> m(kD, kNone);
  for (u32 k = 0; k < 6; ++k)
    if (!b.count(k)) m[k] = k;
  u32 p = 6;
  for (u32 k = 6; k < 56; ++k, ++p) {
    while (b.count(p)) ++p;
    m[k] = p < kD ? p : kNone;
  }
  m[62] = m[63] = kNone;
  u32 copy = 0;
  for (u32 q = 63; q >= 60 && copy < 2; --q)
    if (!b.count(q)) m[kD - 1 - copy++] = q;
  return m;
}

TEST(MbbsBch4, GroupsSkipAndTheTableCopies) {
  const std::vector<SocketLists> cases = {
      bbmtest::Same({}),
      // Socket 0: a bad block in each group and the top block; socket 1: only 60 of the top
      // four is good (the mirror gets no block); socket 2: bad blocks in the skipped partition;
      // socket 3: two of the first group (block 0 keeps it).
      {{{1, 4, 7, 8, 63}, {61, 62, 63}, {3, 5, 20, 21, 22}, {1, 2}}},
  };
  for (const auto& bad : cases) {
    SchemeHarness h(kGeo);
    With(h).Create(kId);
    h.ExpectLayout({bad, {Map(bad[0]), Map(bad[1]), Map(bad[2]), Map(bad[3])}});
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
  // Blocks without data are deselected (46-63, from the top down), then the two table blocks
  // selected again.
  SchemeHarness h(kGeo);
  With(h).Create(kId);
  std::vector<std::string> log = h.BlockSelectLog();
  log.erase(std::remove(log.begin(), log.end(), "done"), log.end());
  std::vector<std::string> want;
  for (u32 b = kD; b-- > 46;) want.push_back("1:" + std::to_string(b) + ":0");
  want.insert(want.end(), {"1:63:1", "1:62:1"});
  EXPECT_EQ(log, want);
  EXPECT_EQ(h.BlockSelectLog().back(), "done");
}

// A reserve of two blocks under a partition that reaches the top: with one of them bad the
// walk hands its image block the other one, which the main copy takes, so the mirror gets no
// block and the main copy's page is programmed once.
TEST(MbbsBch4, OneGoodBlockOfATwoBlockReserve) {
  SchemeHarness h(kGeo);
  With(h, {{0, 6, 6}, {6, 54, 58}}).host().set_param("BB-Table reserved block number", 2);
  h.Create(kId);
  const SocketLists bad = {{{}, {62}, {63}, {20}}};
  SocketLists map;
  for (u32 s = 0; s < 4; ++s) {
    map[s].assign(kD, kNone);
    const std::set<u32> b(bad[s].begin(), bad[s].end());
    for (u32 k = 0, p = 0; k < kD - 2 && p < kD; ++k, ++p) {
      while (k >= 6 && b.count(p)) ++p;
      if (p < kD && !b.count(p)) map[s][k] = p;
    }
  }
  map[0][63] = 63, map[0][62] = 62;
  map[1][63] = 63;
  map[2][63] = 62;
  map[3][63] = 63, map[3][62] = 62;
  h.ExpectLayout({bad, map});
  EXPECT_TRUE(h.host().socket_fails().empty());
}

TEST(MbbsBch4, NewTablesAndPagesAfterTheFirst) {
  SchemeHarness h(kGeo);
  With(h).Create(kId);
  const SocketLists bad = {{{1, 6}, {}, {40, 63}, {61, 62, 63}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const auto map = Map(bad[s]);
    for (u32 copy = 0; copy < 2; ++copy) {
      if (map[kD - 1 - copy] == kNone) continue;
      EXPECT_EQ(dev[s].at({map[kD - 1 - copy], 0}), mbbs_bch4_cases::TablePage(bad[s], copy, 0xFF));
      // Nothing on the table blocks' other pages.
      EXPECT_FALSE(dev[s].count({map[kD - 1 - copy], 1}));
    }
  }
  const auto page = dev[0].at({63, 0});
  EXPECT_EQ(page[0], 0xF3);
  EXPECT_EQ(page[1], 0xCF);
  // An erased chunk's code.
  EXPECT_EQ(std::vector<u8>(page.begin() + 1032, page.begin() + 1040),
            (std::vector<u8>{0xE6, 0xAB, 0xA8, 0xAE, 0x6F, 0x98, 0x90, 0x00}));
  // The version the host sets instead.
  SchemeHarness r(kGeo);
  With(r).host().set_param("MBBS BCH4: BB-Table Init Version", 5);
  r.Create(kId);
  ASSERT_FALSE(r.Scan(bbmtest::Same({})));
  EXPECT_EQ(r.Program()[2].at({62, 0}), mbbs_bch4_cases::TablePage({}, 1, 5));
}

TEST(MbbsBch4, TablesReadBackAndWrittenAgain) {
  SchemeHarness h(kGeo);
  With(h).host().set_param("bad block detection", 2);
  h.Create(kId);
  bbmtest::Devices dev;
  // Socket 0's table stands in 62 (63 is bad), listing 63 and 10; the others in 63.
  const SocketLists listed = {{{10, 63}, {}, {7}, {33, 34}}};
  for (u32 s = 0; s < 4; ++s)
    dev[s][{s == 0 ? 62u : 63u, 0}] = mbbs_bch4_cases::TablePage(listed[s], 0, 7);
  EXPECT_EQ(h.TableScan(dev).size(), 2u);  // socket 0's found at the second page
  EXPECT_EQ(h.BadBlockInfo(), listed);
  ASSERT_FALSE(h.PowerUp(dev));
  EXPECT_EQ(h.Translation()[0], Map(listed[0]));
  const auto out = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    const auto map = Map(listed[s]);
    EXPECT_EQ(out[s].at({map[63], 0}), mbbs_bch4_cases::TablePage(listed[s], 0, 8)) << s;
    EXPECT_EQ(out[s].at({map[62], 0}), mbbs_bch4_cases::TablePage(listed[s], 1, 8)) << s;
  }
  // A socket without a table: no information, the factory marks count, and that socket gets a
  // new table while the others keep theirs.
  dev[3].clear();
  SchemeHarness m(kGeo);
  With(m).host().set_param("bad block detection", 2);
  m.Create(kId);
  ASSERT_FALSE(m.PowerUp(dev, {{{10, 63}, {}, {7}, {20}}}));
  EXPECT_EQ(m.BadBlockInfo(), std::nullopt);
  const auto mixed = m.Program();
  EXPECT_EQ(mixed[2].at({63, 0}), mbbs_bch4_cases::TablePage({7}, 0, 8));
  EXPECT_EQ(mixed[3].at({63, 0}), mbbs_bch4_cases::TablePage({20}, 0, 0xFF));
  // Sockets not in use count as found.
  m.host().set_socket_in_use(1, false);
  m.scheme().BB_InitialHandleBBMark();
  m.TableScan(dev);
  EXPECT_EQ(m.BadBlockInfo(), (SocketLists{{{10, 63}, {}, {7}, {}}}));
}

TEST(MbbsBch4, MustBeGoodBlocksAndShortGroups) {
  for (bool answer : {true, false}) {
    SchemeHarness h(kGeo);
    With(h);
    for (u32 i = 0; i < 25; ++i)
      h.host().set_param("Good Block " + std::to_string(i) + " number", 30 + i);
    h.host().set_param("Good Block 25 number", 500);  // past the device: passed over
    h.Create(kId);
    EXPECT_TRUE(h.host().log_contains("19. block 49 must be good"));
    EXPECT_TRUE(h.host().log_contains("Only 20 items listed"));
    EXPECT_FALSE(h.host().log_contains("20. block 50 must be good"));
    h.host().socket_fail_answer = answer;
    EXPECT_EQ(h.Scan({{{}, {54}, {}, {12, 31}}}), !answer);
    EXPECT_TRUE(h.host().log_contains("Dut 1 found bad block at 54"));
    EXPECT_TRUE(h.host().log_contains("Dut 3 found bad block at 31"));
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0xA, 0, 255}}));
  }
  // A group without a good block fails its socket; so does a reserve without a good block,
  // and a data block pushed onto a table copy.
  SchemeHarness g(kGeo);
  With(g, {{0, 6, 6}, {6, 54, 58}}).Create(kId);
  EXPECT_FALSE(g.Scan({{{3, 4, 5}, {60, 61, 62, 63}, {}, {6, 7, 8, 9}}}));
  EXPECT_TRUE(g.host().log_contains("Not enough blocks in partition 0 on SKT 4 \n"));
  EXPECT_TRUE(g.host().log_contains("Not enough blocks to store BBTable on SKT 3 \n"));
  EXPECT_TRUE(g.host().log_contains("The BBT blocks of SKT1 meet its data blocks"));
  EXPECT_EQ(g.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 1, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 2, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 8, 0, 1}}));
}

TEST(MbbsBch4, RefusedSettings) {
  struct Case {
    bbmtest::Geometry geo;
    std::vector<Part> parts;
    std::vector<std::pair<std::string, u32>> params;
    const char* text;
  };
  bbmtest::Geometry small = kGeo, big = kGeo, thin = kGeo;
  small.main_words = 512, small.spare_words = 16;
  big.dev_blocks = big.img_blocks = 8193;
  thin.spare_words = 32;
  const std::vector<Case> cases = {
      {small, kParts, {}, "This BBM only support large page device."},
      {big, kParts, {}, "BBTable format is wrong."},
      {thin, kParts, {}, "The BB-Table page needs 2112 bytes, the page has 2080"},
      {kGeo, {{0, 7, 6}}, {}, "Partition size too small for data."},
      {kGeo,
       {},
       {},
       "Partition 0 is not defined (ALG_MBBS: Partition 0 Start, ALG_MBBS: "
       "Partition 0 Length and ALG_MBBS: Partition 0 Size are needed)"},
      {kGeo,
       kParts,
       {{"ALG_MBBS: BBS 0 partition", 16}},
       "ALG_MBBS: BBS 0 partition = 16 names no partition (0 to 15)"},
      // Partition 1 (skipped) sharing block 4 with partition 0: with block 3 bad, image
      // blocks 4 and 5 would both go to block 5.
      {kGeo,
       {{4, 3, 3}, {3, 1, 2}},
       {},
       "ALG_MBBS: Partition 1 Start (blocks 3 to 4) overlaps ALG_MBBS: Partition 0 Start "
       "(blocks 4 to 6)"},
      {kGeo,
       {{0, 6, 12}, {6, 40, 50}},
       {},
       "ALG_MBBS: Partition 1 Start (blocks 6 to 55) overlaps ALG_MBBS: Partition 0 Start "
       "(blocks 0 to 11)"},
      {kGeo, {{0, 4, 6}}, {}, "U-Boot Size must be multiple of Blocks Group."},
      {kGeo,
       {{0, 6, 7}},
       {},
       "ALG_MBBS: Partition 0 Size = 7 is not a multiple of the 3 blocks of a U-Boot group"},
      {kGeo,
       {{0, 3, 6}},
       {{"MBBS BCH4: Blocks Group for U-Boot", 0}},
       "U-Boot Size must be multiple of Blocks Group."},
      {kGeo,
       kParts,
       {{"BB-Table location", 64}},
       "BB-Table location or reserved block number error."},
      {kGeo,
       kParts,
       {{"BB-Table reserved block number", 1}},
       "BB-Table location or reserved block number error."},
      {kGeo,
       kParts,
       {{"BB-Table location", 2}, {"BB-Table reserved block number", 4}},
       "BB-Table location or reserved block number error."},
  };
  for (const Case& c : cases) {
    SchemeHarness h(c.geo);
    With(h, c.parts);
    for (const auto& [name, v] : c.params) h.host().set_param(name, v);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  // Partition 1 below partition 0 without sharing a block is a layout the walks serve: its
  // data skips block 3, its padding block 4 is deselected, partition 0 keeps its blocks.
  SchemeHarness below(kGeo);
  With(below, {{10, 3, 3}, {3, 1, 2}}).Create(kId);
  std::vector<u32> map(kD, kNone);
  map[3] = 4, map[4] = 5;
  for (u32 k = 10; k < 13; ++k) map[k] = k;
  map[63] = 63, map[62] = 62;
  below.ExpectLayout({bbmtest::Same({3}), {map, map, map, map}});
  EXPECT_TRUE(below.host().socket_fails().empty());
  // A reserve below the top: the tables stand there and a selected top block draws a warning.
  SchemeHarness w(kGeo);
  With(w, {{0, 6, 6}, {6, 58, 58}});
  w.host().set_param("BB-Table location", 5);
  w.host().set_param("BB-Table reserved block number", 2);
  w.Create(kId);
  EXPECT_TRUE(w.host().log_contains(
      "Warning: BBT reserved block 64 may be replaced with BBT information!\n"));
}

}  // namespace mbbs_bch4_test
