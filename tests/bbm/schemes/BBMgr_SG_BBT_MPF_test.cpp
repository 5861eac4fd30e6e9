// The partitioned two-copy table scheme: each partition's skip walk from its start (running past
// its end near the end), the selection of the partitions' lengths and the table blocks, the
// tables on the top good blocks, the shortage of a partition, and the refused settings.
#include "bbm/schemes/BBMgr_SG_BBT_MPF.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sg_bbt_cases.h"
#include "support/bbm/scheme_harness.h"

namespace sgbbt_mpf_test {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;

constexpr u32 kId = 244;
constexpr u32 kD = 64;
constexpr u32 kNone = 0xFFFFFFFFu;
const bbmtest::Geometry kGeo{.dev_blocks = kD,
                             .img_blocks = kD,
                             .pages_per_block = 4,
                             .max_bad = 8,
                             .main_words = 2048,
                             .spare_words = 64};

struct Part {
  u32 start, end, length;
};
const std::vector<Part> kParts = {{0, 9, 8}, {10, 19, 8}, {20, 49, 20}};

// All 64 partition features: `parts` first, the rest unused.
SchemeHarness& WithParts(SchemeHarness& h, const std::vector<Part>& parts, u32 hw = 0,
                         bool last_attribute = true) {
  h.host().set_param("Hardware ECC", hw);
  for (u32 i = 0; i < 16; ++i) {
    const Part p = i < parts.size() ? parts[i] : Part{kNone, kNone, 0};
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    h.host().set_param(n + "Start", p.start);
    h.host().set_param(n + "End", p.end);
    h.host().set_param(n + "Length", p.length);
    if (i < 15 || last_attribute) h.host().set_param(n + "Attribute", 7);
  }
  return h;
}

// One socket's map: each partition's blocks by the skip from its start, the two top image
// blocks on the highest good blocks.
std::vector<u32> Map(const std::vector<Part>& parts, const std::vector<u32>& bad) {
  const std::set<u32> is_bad(bad.begin(), bad.end());
  std::vector<u32> m(kD, kNone);
  for (const Part& p : parts) {
    u32 j = p.start;
    for (u32 k = p.start; k <= p.end; ++k, ++j) {
      while (is_bad.count(j)) ++j;
      m[k] = j < kD ? j : kNone;
    }
  }
  u32 q = kD - 1;
  for (u32 n = kD; n-- > kD - 2; --q) {
    while (is_bad.count(q)) --q;
    m[n] = q;
  }
  return m;
}

TEST(SgBbtMpf, PartitionWalksAndTheTopTables) {
  const std::vector<SocketLists> cases = {
      bbmtest::Same({}),
      // Partition 10-19 of length 8 with {12, 13}: 10, 11, 14 .. 21; entries 18, 19 past it.
      {{{12, 13}, {3, 62}, {25, 26, 27, 63}, {9, 49, 50}}},
  };
  for (const auto& bad : cases) {
    SchemeHarness h(kGeo);
    WithParts(h, kParts).Create(kId);
    h.ExpectLayout(
        {bad,
         {Map(kParts, bad[0]), Map(kParts, bad[1]), Map(kParts, bad[2]), Map(kParts, bad[3])}});
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
  const auto m = Map(kParts, {12, 13});
  EXPECT_EQ(std::vector<u32>(m.begin() + 10, m.begin() + 20),
            (std::vector<u32>{10, 11, 14, 15, 16, 17, 18, 19, 20, 21}));
  EXPECT_EQ(m[50], kNone);
  // Everything deselected, then each partition's first Length blocks and the two top blocks.
  SchemeHarness h(kGeo);
  WithParts(h, kParts).Create(kId);
  std::vector<std::string> want;
  for (u32 b = 0; b < kD; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  for (const Part& p : kParts)
    for (u32 b = p.start; b < p.start + p.length; ++b)
      want.push_back("1:" + std::to_string(b) + ":1");
  want.insert(want.end(), {"1:63:1", "1:62:1", "done"});
  EXPECT_EQ(h.BlockSelectLog(), want);
}

TEST(SgBbtMpf, TablesOfEverySocket) {
  SchemeHarness h(kGeo);
  WithParts(h, kParts).Create(kId);
  const SocketLists bad = {{{}, {5, 63}, {7, 30, 40}, {61, 62}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const auto map = Map(kParts, bad[s]);
    const u32 count = static_cast<u32>(bad[s].size());
    for (u32 copy = 0; copy < 2; ++copy) {
      EXPECT_EQ(dev[s].at({map[kD - 1 - copy], 0}), sgbbt_cases::Header(copy, count, true));
      EXPECT_EQ(dev[s].at({map[kD - 1 - copy], 1}), sgbbt_cases::States(bad[s], true));
    }
  }
}

TEST(SgBbtMpf, ShortPartitionsAndDataOnTheTables) {
  for (bool answer : {true, false}) {
    SchemeHarness h(kGeo);
    WithParts(h, {{0, 9, 8}, {10, 19, 8}, {30, 61, 30}}).Create(kId);
    h.host().socket_fail_answer = answer;
    // Socket 3: a third bad block in 10-19 (partition number 1 counted from 0, host DUT1);
    // socket 0: 30-59 with block 40 bad ends on block 60, the lower table block.
    EXPECT_EQ(h.Scan({{{40, 62, 63}, {}, {}, {12, 13, 15}}}), !answer);
    EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 1 on DUT1 \n"));
    EXPECT_TRUE(h.host().log_contains("The BBT blocks of SKT4 meet its data blocks"));
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 8, 0, 1},
                                                   {AlgorithmTypes::DEV_OP_MISC, 1, 0, 1}}));
  }
}

// Windows that overlap, end below their start or hold less than their Length let one
// partition's walk give a data block the device block that another partition gives its own
// data block (partitions 0-9 and 3-12 with block 1 bad sent image blocks 2 and 3 to block 3):
// refused. So are data reaching image block 62, whose first pages the tables take on every
// socket. Partitions in descending block order share no block and walk as they stand.
TEST(SgBbtMpf, LayoutsThatShareABlock) {
  struct Case {
    std::vector<Part> parts;
    const char* text;  // null: accepted
  };
  const std::vector<Case> cases = {
      {{{0, 9, 8}, {3, 12, 8}},
       "QMP Partition 2 Start to QMP Partition 2 End overlaps QMP Partition 1 Start to QMP "
       "Partition 1 End"},
      {{{0, 1, 3}, {2, 11, 8}}, "QMP Partition 1 Length exceeds the 2 blocks of its partition"},
      {{{0, 9, 8}, {8, 7, 2}, {10, 19, 8}}, "QMP Partition 2 End lies below QMP Partition 2 Start"},
      {{{0, 63, 64}},
       "QMP Partition 1 Length = 64 with QMP Partition 1 Start = 0 reaches block 62, which the "
       "bad block tables take"},
      {{{0, 63, 63}},
       "QMP Partition 1 Length = 63 with QMP Partition 1 Start = 0 reaches block 62, which the "
       "bad block tables take"},
      {{{0, 9, 8}, {kNone, kNone, 0}, {10, 63, 53}},
       "QMP Partition 3 Length = 53 with QMP Partition 3 Start = 10 reaches block 62, which the "
       "bad block tables take"},
      {{{20, 29, 8}, {0, 9, 8}, {10, 19, 8}}, nullptr},
  };
  const SocketLists bad = {{{1}, {0, 1}, {1, 21}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "descending windows");
    SchemeHarness h(kGeo);
    WithParts(h, c.parts);
    if (c.text) {
      h.ExpectError([&] { h.Create(kId); }, 553, c.text);
      continue;
    }
    h.Create(kId);
    h.ExpectLayout(
        {bad,
         {Map(c.parts, bad[0]), Map(c.parts, bad[1]), Map(c.parts, bad[2]), Map(c.parts, bad[3])}});
  }
}

TEST(SgBbtMpf, DataPushedOntoATableBlockFailsItsSocket) {
  // A window up to the device end whose data stop short of the tables is kept; a bad block
  // pushing its data onto a table block fails that socket only.
  const std::vector<Part> parts = {{0, 9, 8}, {10, 63, 52}};
  SchemeHarness h(kGeo);
  WithParts(h, parts).Create(kId);
  const SocketLists bad = {{{}, {5}, {}, {}}};
  h.ExpectLayout(
      {bad, {Map(parts, bad[0]), Map(parts, bad[1]), Map(parts, bad[2]), Map(parts, bad[3])}});
  EXPECT_TRUE(h.host().socket_fails().empty());
  ASSERT_FALSE(h.Scan({{{}, {}, {20}, {}}}));
  EXPECT_TRUE(h.host().log_contains("The BBT blocks of SKT2 meet its data blocks"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 4, 0, 1}}));
}

TEST(SgBbtMpf, RefusedSettings) {
  SchemeHarness missing(kGeo);
  WithParts(missing, kParts, 0, false);
  missing.ExpectError([&] { missing.Create(kId); }, 553,
                      "Missing parameter: QMP Partition 16 Attribute");
  struct Case {
    Part part;
    u32 error;
    const char* text;
  };
  for (const Case& c :
       std::vector<Case>{{{0, 65, 8}, 553, "Partition End Address exceeds device size."},
                         {{65, 9, 8}, 553, "Partition Start Address is invalid value."},
                         {{0x80000000u, 9, 8}, 553, "Partition Start Address is invalid value."},
                         {{60, 63, 5}, 553, "Partition Length is invalid value."}}) {
    SchemeHarness h(kGeo);
    WithParts(h, {c.part});
    h.ExpectError([&] { h.Create(kId); }, c.error, c.text);
  }
  // An end of exactly the device size passes Initialize and fails the walk's assertion.
  SchemeHarness end(kGeo);
  WithParts(end, {{40, 64, 10}}).Create(kId);
  end.ExpectError([&] { end.Scan(bbmtest::Same({})); }, 32, "assert failed: endPart<m_dev_blocks");
  SchemeHarness ws(kGeo);
  WithParts(ws, kParts, 1);
  ws.host().set_work_space_size(33791);
  ws.ExpectError([&] { ws.Create(kId); }, 545,
                 "ECC config for BBT 1 \nWork Space not large enough, check Database !!!");
}

}  // namespace sgbbt_mpf_test
