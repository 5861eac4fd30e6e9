// "MPF MECC": the skip maps of the partitions below the table partition, the table and mirror
// on the table partition's top good blocks, the two-sector table pages (codes by syndromes),
// the table read back from the last four blocks, and the refused settings.
#include "bbm/schemes/BBMgr_MPF_MECC.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fresh_device_cases.h"
#include "imx_table_cases.h"
#include "support/bbm/scheme_harness.h"

namespace mpf_mecc_test {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using imxcases::kD;
using imxcases::kGeo;
using imxcases::kNone;
using imxcases::Part;

constexpr u32 kId = 234;
// Data 0-99 (90 blocks) and 100-119 (16), the table partition 120-127 with 4 blocks of data.
const std::vector<Part> kParts = {{0, 99, 90}, {100, 119, 16}, {120, 127, 4}};
// The same with only the table and its mirror programmed in the table partition.
const std::vector<Part> kTablesOnly = {kParts[0], kParts[1], {120, 127, 2}};

SchemeHarness& With(SchemeHarness& h, const std::vector<Part>& parts = kParts, u32 bbt = 0) {
  imxcases::SetParts(h, parts);
  h.host().set_param("BBT Enabled", bbt);
  return h;
}

// Socket map with "BBT Enabled" 0: the walked windows, then image blocks 127 and 126 on the two
// highest good blocks of 120-127; a block of the table partition on its own number that is bad
// or holds a table copy gets none.
std::vector<u32> Map(const std::vector<u32>& bad) {
  std::vector<u32> m = imxcases::WalkedMap(kD, {kParts[0], kParts[1]}, bad);
  const std::set<u32> b(bad.begin(), bad.end());
  std::vector<u32> top;
  for (u32 q = 127; q >= 120 && top.size() < 2; --q)
    if (!b.count(q)) top.push_back(q);
  m[127] = top[0];
  m[126] = top[1];
  for (u32 l = 120; l < 126; ++l)
    if (b.count(l) || l == top[0] || l == top[1]) m[l] = kNone;
  return m;
}

TEST(MpfMecc, WalksAndTheTablesOnTheTopGoodBlocks) {
  // The top block bad (table 126, mirror 125); the two top bad; 126 bad (mirror to 125);
  // data blocks of the walked partitions.
  const SocketLists moved = {{{127}, {126, 127}, {5, 126}, {40, 41, 110}}};
  const auto short_of = [](u32 mask) {
    return host::SocketFailRecord{AlgorithmTypes::DEV_OP_MISC, mask, 0, 1};
  };
  const struct {
    std::vector<Part> parts;
    SocketLists bad;
    std::vector<host::SocketFailRecord> fails;
  } kCases[] = {
      {kParts, bbmtest::Same({}), {}},
      {kTablesOnly, moved, {}},
      // Four blocks of data: a moved copy takes data block 125 (and 124), which then has no
      // block, so those sockets cannot hold the image.
      {kParts, moved, {short_of(1), short_of(2), short_of(4)}},
  };
  for (const auto& c : kCases) {
    SchemeHarness h(kGeo);
    With(h, c.parts).Create(kId);
    const SocketLists& bad = c.bad;
    h.ExpectLayout({bad, {Map(bad[0]), Map(bad[1]), Map(bad[2]), Map(bad[3])}});
    EXPECT_EQ(h.host().socket_fails(), c.fails);
    EXPECT_EQ(h.host().log_contains("Not enough blocks in partition 2 on DUT3 \n"),
              !c.fails.empty());
  }
  SchemeHarness h(kGeo);
  With(h).Create(kId);
  ASSERT_FALSE(h.Scan({{{127}, {}, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("Mapped socket: 4  BB/PP-table blocks to: 126 "));
  EXPECT_TRUE(h.host().log_contains("SKT:4, Blocks mapped 127 --> 126"));
  // The pre-program block is the table block.
  u32 phys[4];
  EXPECT_EQ(h.scheme().GetPreProgBlock(0, phys), kD - 1);
  EXPECT_EQ(phys[0], 126u);
  // A table partition ending below the device's top with a bad block above its End: the
  // table still goes to its highest good block, not onto a bad End.
  SchemeHarness low(kGeo);
  With(low, {{0, 99, 90}, {100, 119, 16}, {120, 125, 2}}).Create(kId);
  ASSERT_FALSE(low.Scan({{{125, 126}, {}, {}, {}}}));
  const auto t = low.Translation();
  EXPECT_EQ(t[0][127], 124u);
  EXPECT_EQ(t[0][126], 123u);
  EXPECT_EQ(t[1][127], 125u);
  low.Program();  // the strict checks: nothing in a bad block or programmed twice
  // "BBT Enabled" 1: every partition walked, blocks outside them on their own numbers, no
  // table page.
  SchemeHarness e(kGeo);
  With(e, {{0, 99, 90}, {104, 127, 23}}, 1).Create(kId);
  const SocketLists bad = {{{3}, {}, {}, {120}}};
  e.ExpectLayout({bad,
                  {imxcases::WalkedMap(kD, {{0, 99, 90}, {104, 127, 23}}, bad[0]),
                   imxcases::WalkedMap(kD, {{0, 99, 90}, {104, 127, 23}}, {}),
                   imxcases::WalkedMap(kD, {{0, 99, 90}, {104, 127, 23}}, {}),
                   imxcases::WalkedMap(kD, {{0, 99, 90}, {104, 127, 23}}, bad[3])}});
  EXPECT_EQ(e.Program()[1].at({126, 0}), e.ImagePage(126, 0));
}

TEST(MpfMecc, TablePagesOfTheActiveSockets) {
  SchemeHarness h(kGeo);
  With(h, kTablesOnly).Create(kId);
  h.SetActiveSockets(0x7);
  const SocketLists bad = {{{}, {5, 2100 % kD}, {127, 40}, {9}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  for (u32 s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    const auto map = Map(bad[s]);
    imxcases::ExpectTablePage(dev[s].at({map[127], 0}), false, bad[s], 2);
    imxcases::ExpectTablePage(dev[s].at({map[126], 0}), true, bad[s], 2);
  }
  EXPECT_TRUE(h.host().log_contains("ecc-tbl1Check"));
  EXPECT_FALSE(h.host().log_contains("ecc-tbl0Check"));  // a line of level 2
  // An empty table's first sector code is the stored one.
  const auto& page = dev[0].at({127, 0});
  EXPECT_EQ(std::vector<u8>(page.begin() + 519, page.begin() + 528),
            (std::vector<u8>{0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB}));
}

TEST(MpfMecc, TablesReadBackFromTheLastFourBlocks) {
  SchemeHarness first(kGeo);
  With(first, kTablesOnly).Create(kId);
  const SocketLists bad = {{{126}, {}, {30, 127}, {12}}};
  ASSERT_FALSE(first.Scan(bad));
  const auto dev = first.Program();
  SchemeHarness h(kGeo);
  With(h, kTablesOnly).host().set_param("bad block detection", 2);
  h.Create(kId);
  h.scheme().BB_InitialHandleBBMark();
  EXPECT_EQ(h.TableScan(dev).size(), 4u);  // every page is read
  EXPECT_EQ(h.BadBlockInfo(), bad);
  // Socket 2's table stands in 126 (index 2), the last one found.
  EXPECT_TRUE(h.host().log_contains("BB-Signature found in device: 2  block: 126  index: 2"));
  // A table that lists its own block sets both host lists for the table block.
  bbmtest::Devices own;
  own[1][{125, 0}] = imxcases::PageWithoutCodes(false, {125});
  for (u32 c = 0; c < 2; ++c)
    bbm::kit::Imx35ChunkCode(own[1][{125, 0}].data(), c, own[1][{125, 0}].data() + 528 * c + 519);
  h.host().select_log.clear();
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(own);
  EXPECT_EQ(h.BlockSelectLog(), (std::vector<std::string>{"0:127:1", "1:127:1", "done"}));
  // Sockets without a table beside one with a table fail; the table's own block is not handed
  // over as bad.
  h.host().clear_socket_fails();
  EXPECT_EQ(h.BadBlockInfo(), SocketLists{});
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 1, 0x4242, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 4, 0x4242, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 8, 0x4242, 1}}));
  EXPECT_TRUE(h.host().log_contains("Fresh and Reprogram devices are mixed 1"));
}

TEST(MpfMecc, ShortPartitionsAndRefusedSettings) {
  for (bool answer : {true, false}) {
    SchemeHarness h(kGeo);
    With(h).Create(kId);
    h.host().socket_fail_answer = answer;
    // Socket 0: 11 bad blocks in 0-99 (10 spare); socket 1: only 127 good of 120-127 (no
    // mirror); socket 2: five bad of the table partition's 4 spare.
    const std::vector<u32> eleven = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(
        h.Scan({{eleven, {120, 121, 122, 123, 124, 125, 126}, {120, 121, 122, 123, 124}, {}}}),
        !answer);
    EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 0 on DUT4 \n"));
    EXPECT_TRUE(h.host().log_contains("Too many bad (7) blocks in partition 2 on DUT3"));
    EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 2 on DUT2 \n"));
  }
  struct Case {
    bbmtest::Geometry geo;
    std::vector<Part> parts;
    u32 bbt;
    const char* text;
  };
  bbmtest::Geometry small = kGeo, big = kGeo, tiny = kGeo;
  small.main_words = 512, small.spare_words = 16;
  big.dev_blocks = big.img_blocks = 4097;
  tiny.dev_blocks = tiny.img_blocks = 3;
  const std::vector<Case> cases = {
      {kGeo, kParts, 2, "BBT Enabled = 2 must be 0 or 1"},
      {small, kParts, 0, "The bad block table page needs 1056 bytes; the page has 528"},
      {big, kParts, 0, "The bad block table holds 4096 blocks; the device has 4097"},
      {tiny, {{0, 2, 1}}, 0, "The bad block table needs the last 4 blocks; the device has 3"},
      {kGeo, {{0, 128, 90}}, 0, "Partition End Address exceeds device size."},
      {kGeo, {{10, 9, 0}}, 0, "Partition Start address exceeds end address."},
      {kGeo, {{0, 9, 11}}, 0, "Partition length exceeds partition size."},
      {kGeo, {{0, 9, 1}, {kNone, kNone, 0}, {20, 29, 1}}, 0, "Partition overlap."},
  };
  for (const Case& c : cases) {
    SchemeHarness h(c.geo);
    With(h, c.parts, c.bbt);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  SchemeHarness missing(kGeo);
  imxcases::SetParts(missing, kParts);
  missing.ExpectError([&] { missing.Create(kId); }, 553, "Missing parameter: BBT Enabled");
  SchemeHarness past(kGeo);
  With(past);
  past.Create(kId);
  past.ExpectError(
      [&] {
        u32 phys[4];
        past.scheme().BlockNumTranslate(kD, phys);
      },
      552, "Wrong Block # Passed In");
}

TEST(MpfMecc, StopAnswerToAFreshDeviceFailsThePowerUp) {
  SchemeHarness h(kGeo);
  With(h).host().set_param("bad block detection", 2);
  h.Create(kId);
  freshcases::ExpectStopAnswerFailsPowerUp(h, {{{126}, {}, {30}, {12}}}, 1);
}

}  // namespace mpf_mecc_test
