// The multi bad-block partition scheme: the three rules per socket (kept blocks, good pairs,
// skipped bad blocks), the blocks without data, the pages withheld from a socket, the mark list
// and the refused layouts.
#include "bbm/schemes/BBMgr_MBBS_MPF.h"

#include <gtest/gtest.h>

#include <string>

#include "partition_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using partcases::Range;

constexpr u32 kMbbs = 243;
constexpr u32 kNo = 0xFFFFFFFFu;
const Geometry kGeo{.dev_blocks = 128, .img_blocks = 128, .max_bad = 8};

struct MbbsPart {
  u32 n, start, length, size;
};

void SetParts(SchemeHarness& h, const std::vector<MbbsPart>& parts) {
  for (const MbbsPart& p : parts) {
    const std::string k = "ALG_MBBS: Partition " + std::to_string(p.n) + " ";
    h.host().set_param(k + "Start", p.start);
    h.host().set_param(k + "Length", p.length);
    h.host().set_param(k + "Size", p.size);
  }
}

// Rule 0 on blocks 0-9, rule 1 on 10-17, rule 2 on 100-109 with 8 blocks of data.
const std::vector<MbbsPart> kThree = {{0, 0, 10, 10}, {1, 10, 8, 8}, {2, 100, 8, 10}};

// Socket map of kThree with `bad`, from the rules as stated.
std::vector<u32> ExpectedMap(const std::vector<u32>& bad) {
  auto is_bad = [&](u32 b) { return std::find(bad.begin(), bad.end(), b) != bad.end(); };
  std::vector<u32> m(128, kNo);
  for (u32 b = 0; b < 10; ++b)
    if (!is_bad(b)) m[b] = b;
  for (u32 b = 10; b < 18; b += 2)
    if (!is_bad(b) && !is_bad(b + 1)) m[b] = b, m[b + 1] = b + 1;
  u32 p = 100;
  for (u32 l = 100; l < 110; ++l, ++p) {
    while (is_bad(p)) ++p;
    m[l] = p;
  }
  return m;
}

TEST(MbbsMpfScheme, ThreeRulesPerSocket) {
  SchemeHarness h(kGeo);
  SetParts(h, kThree);
  h.Create(kMbbs);
  // Socket 0: block 3 in rule 0; socket 1: block 13 in rule 1; socket 2: 101 and 102 in rule 2;
  // socket 3: one of each and a bad block between the partitions.
  const bbmtest::SocketLists bad = {{{3}, {13}, {101, 102}, {9, 16, 50, 109}}};
  bbmtest::SocketLists want;
  for (u32 s = 0; s < 4; ++s) want[s] = ExpectedMap(bad[s]);
  h.ExpectLayout({bad, want});
  const auto map = h.Translation();
  EXPECT_EQ(map[2][107], 109u);
  EXPECT_EQ(map[1][12], kNo);
  EXPECT_EQ(map[1][14], 14u);
  EXPECT_TRUE(h.host().socket_fails().empty());

  // Block 3's page goes to every socket but socket 0.
  BadBlockMgr& x = h.scheme();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  ImagePageInfo info = h.Window();
  x.PageDataGet(3, 1, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  EXPECT_EQ(data[0], nullptr);
  EXPECT_NE(data[1], nullptr);
  EXPECT_EQ(data[1], data[2]);
  x.PageDataGet(4, 1, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);

  // A third bad block in the rule 2 window fails socket 2; the walk goes on.
  EXPECT_FALSE(h.Scan({{{}, {}, {101, 102, 105}, {}}}));
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 2 on SKT 2 \n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  EXPECT_EQ(h.Translation()[2], ExpectedMap({101, 102, 105}));
  // A partition without a good block ends its rule on that socket; the stop answer is kept.
  h.host().clear_socket_fails();
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{}, {10, 12, 14, 16}, {}, {}}}));
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 1 on SKT 3 \n");
}

TEST(MbbsMpfScheme, BlocksWithoutDataAreDeselectedFromTheTopDown) {
  SchemeHarness h(kGeo);
  SetParts(h, kThree);
  h.Create(kMbbs);
  using partcases::Concat;
  using partcases::DeselectedDown;
  using partcases::Dones;
  // The range values' commit, 12 unused indexes after an unused one, index 3 everything behind
  // partition 2's data, index 2 the blocks between partitions 1 and 2.
  EXPECT_EQ(
      h.BlockSelectLog(),
      Concat({Dones(13), DeselectedDown(127, 108), {"done"}, DeselectedDown(99, 18), Dones(3)}));
  std::vector<u32> data = Range(0, 17);
  for (u32 b : Range(100, 107)) data.push_back(b);
  EXPECT_EQ(partcases::Selected(h, 128), data);
  const auto& x = h.as<BBMgr_MBBS_MPF>();
  EXPECT_EQ(x.m_layout.gaps[3], 20u);
  EXPECT_EQ(x.m_layout.gaps[2], 82u);
  EXPECT_TRUE(x.IsPartitionUsed(2));
  EXPECT_FALSE(x.IsPartitionUsed(3));
  EXPECT_TRUE(h.scheme().BBMDisturbBlankCheck());
  // 8-bit, 512 + 16 bytes, no mark parameters: codes 3 at 0 and 5, the end code at 15.
  std::vector<u16> marks(16, 0);
  marks[0] = marks[5] = 3;
  marks[15] = 15;
  EXPECT_EQ(h.SpecialMarks(), marks);
}

TEST(MbbsMpfScheme, RuleRangesFromTheHost) {
  // Partitions 0 and 1 under rule 0, 2 and 3 (not defined) under rule 1, the rest rule 2.
  SchemeHarness h(kGeo);
  SetParts(h, {{0, 0, 6, 6}, {1, 6, 6, 6}});
  h.host().set_param("ALG_MBBS: BBS 0 partition", 1);
  h.host().set_param("ALG_MBBS: BBS 1 partition", 3);
  h.Create(kMbbs);
  EXPECT_FALSE(h.Scan({{{7}, {}, {}, {}}}));
  std::vector<u32> want(128, kNo);
  for (u32 b = 0; b < 12; ++b) want[b] = b == 7 ? kNo : b;  // block 7 kept out, not skipped
  EXPECT_EQ(h.Translation()[0], want);
}

TEST(MbbsMpfScheme, RefusedLayouts) {
  struct Case {
    const char* what;
    std::vector<MbbsPart> parts;
    std::vector<std::pair<const char*, u32>> params;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"length above size",
       {{0, 0, 11, 10}, {1, 10, 8, 8}},
       {},
       "Partition size too small for data."},
      {"overlap", {{0, 0, 10, 10}, {1, 10, 8, 8}, {2, 17, 4, 4}}, {}, "Partition overlap."},
      {"partition 2 after an undefined partition 1",
       {{0, 0, 10, 10}, {2, 20, 4, 4}},
       {},
       "Partition overlap."},
      {"partition 1 undefined",
       {{0, 0, 10, 10}},
       {},
       "Partition 1 is not defined (ALG_MBBS: Partition 1 Start, ALG_MBBS: Partition 1 Length "
       "and ALG_MBBS: Partition 1 Size are needed)"},
      {"partition 0 undefined",
       {{1, 10, 8, 8}},
       {},
       "Partition 0 is not defined (ALG_MBBS: Partition 0 Start, ALG_MBBS: Partition 0 Length "
       "and ALG_MBBS: Partition 0 Size are needed)"},
      {"range value past the partitions",
       kThree,
       {{"ALG_MBBS: BBS 1 partition", 16}},
       "ALG_MBBS: BBS 1 partition = 16 names no partition (0 to 15)"},
      // A skipped partition sharing blocks with partition 0 (kept in place): with partition 1
      // skipped and block 3 bad, image blocks 4 and 5 would both go to block 5.
      {"skipped partition 1 over partition 0",
       {{0, 4, 3, 3}, {1, 3, 1, 2}},
       {{"ALG_MBBS: BBS 1 partition", 0}},
       "ALG_MBBS: Partition 1 Start (blocks 3 to 4) overlaps ALG_MBBS: Partition 0 Start "
       "(blocks 4 to 6)"},
      {"partition 2 (skipped by default) over partition 0",
       {{0, 10, 6, 6}, {1, 0, 2, 2}, {2, 2, 8, 10}},
       {},
       "ALG_MBBS: Partition 2 Start (blocks 2 to 11) overlaps ALG_MBBS: Partition 0 Start "
       "(blocks 10 to 15)"},
      {"odd pair partition",
       {{0, 0, 10, 10}, {1, 10, 7, 7}},
       {},
       "ALG_MBBS: Partition 1 Size = 7 is odd: the partition's blocks are used in pairs"},
      // Pairs from 119: the data reach block 127, whose pair partner would be block 128.
      {"pair partition whose data reach a last pair past the device",
       {{0, 0, 10, 10}, {1, 119, 10, 10}},
       {},
       "ALG_MBBS: Partition 1 Length = 10 puts data on block 127, whose pair passes the "
       "device's 128 blocks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    SetParts(h, c.parts);
    for (const auto& [name, v] : c.params) h.host().set_param(name, v);
    h.ExpectError([&] { h.Create(kMbbs); }, 553, c.text);
  }
  {
    // Partitions 0 and 1 both kept in place may share blocks: each good block still goes to
    // itself once, and the blocks of either partition's data stay selected.
    SCOPED_TRACE("in-place partitions 0 and 1 sharing blocks");
    SchemeHarness h(kGeo);
    SetParts(h, {{0, 4, 3, 3}, {1, 2, 4, 4}, {2, 20, 2, 4}});
    h.Create(kMbbs);
    EXPECT_FALSE(h.Scan({{{3}, {}, {}, {}}}));
    std::vector<u32> want(128, kNo);
    for (u32 b : {4u, 5u, 6u, 20u, 21u, 22u, 23u}) want[b] = b;
    EXPECT_EQ(h.Translation()[0], want);  // pair 2-3 left out for bad block 3
    EXPECT_EQ(partcases::Selected(h, 128), (std::vector<u32>{2, 3, 4, 5, 6, 20, 21}));
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
  {
    // The same window with its data short of block 127: the last pair holds no data and is
    // left out; the data pairs go to themselves.
    SCOPED_TRACE("pair partition past the device, data short of the last block");
    SchemeHarness h(kGeo);
    SetParts(h, {{0, 0, 10, 10}, {1, 119, 6, 10}});
    h.Create(kMbbs);
    EXPECT_FALSE(h.Scan({}));
    EXPECT_EQ(partcases::Selected(h, 128),
              (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 119, 120, 121, 122, 123, 124}));
    std::vector<u32> want(128, kNo);
    for (u32 b = 0; b < 10; ++b) want[b] = b;
    for (u32 b = 119; b < 127; ++b) want[b] = b;
    EXPECT_EQ(h.Translation()[0], want);
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
  {
    SCOPED_TRACE("mark list of another page size");
    SchemeHarness h({.dev_blocks = 128, .img_blocks = 128, .main_words = 1024, .spare_words = 32});
    SetParts(h, kThree);
    h.ExpectError([&] { h.Create(kMbbs); }, 553, "Page Size is not supported");
  }
  {
    SCOPED_TRACE("rule 2 window past the device");
    SchemeHarness h(kGeo);
    SetParts(h, {{0, 0, 10, 10}, {1, 10, 8, 8}, {2, 120, 8, 10}});
    h.Create(kMbbs);
    h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
  }
}

}  // namespace
