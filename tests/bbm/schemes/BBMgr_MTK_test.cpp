// The MTK file-transfer layout: the code partitions' skip, the FS regions with their pattern
// blocks placed by the image's table, the pages the scheme builds byte for byte with their
// spare codes, the allowances and the checks of the table and the parameters.
#include "bbm/schemes/BBMgr_MTK.h"

#include <gtest/gtest.h>

#include "mtk_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using mtkcases::Part;

constexpr u32 kId = 99;
const bbmtest::Geometry kGeo = mtkcases::kGeometry;

// Boot 0-9, ENFB partitions at 10 (20 blocks) and 30 (60 blocks), the FS partition from 100
// with 2 regions and 300 logical blocks; its table in image block 402.
std::vector<Part> Parts(u32 logical = 300) {
  return {{0, 10, 1, 0}, {10, 20, 1, 1}, {30, 60, 1, 1}, {100, 512, 0, logical}};
}

BBMgr_MTK& Create(SchemeHarness& h, const std::vector<Part>& parts = Parts(),
                  std::vector<u32> table = mtkcases::Iota(300)) {
  mtkcases::SetParts(h, parts, "MFlag", false);
  std::vector<u8> img = h.image();
  mtkcases::PutTable(img, h.geometry(), parts[3].start + parts[3].flag + (parts[3].size >> 8),
                     table);
  h.SetImage(img);
  return static_cast<BBMgr_MTK&>(h.Create(kId));
}

TEST(MtkFileTrans, PartitionsAndSelection) {
  SchemeHarness h(kGeo);
  auto& x = Create(h);
  EXPECT_EQ(x.m_Codepart_num, 3u);
  EXPECT_EQ(x.m_FS_Start, 100u);
  EXPECT_EQ(x.m_region_num, 2u);
  EXPECT_EQ(x.m_logical_blk_num, 300u);
  EXPECT_EQ(x.NumBlocksProgGet(), 624u);
  std::vector<std::string> want = {"1:0:1", "1:10:1", "1:30:1", "1:400:1", "1:401:1"};
  for (u32 b = 90; b < 100; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  for (u32 b = 402; b < 640; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  want.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), want);
}

TEST(MtkFileTrans, CodeSkipAndRegions) {
  struct Case {
    const char* what;
    std::vector<u32> bad;
    std::vector<std::pair<u32, u32>> blocks;  // image block -> physical block
  };
  const std::vector<Case> cases = {
      {"no bad blocks",
       {},
       {{3, 3}, {89, 89}, {100, 101}, {343, 344}, {344, 357}, {399, 412}, {400, 100}, {401, 356}}},
      {"code partitions skip", {3, 4}, {{2, 2}, {3, 5}, {89, 91}}},
      // Region 0 holds one block less: its capacity is 243.
      {"a region's first block", {100}, {{400, 101}, {100, 102}, {342, 344}, {343, 357}}},
      {"region 1 with bad blocks", {356, 400}, {{401, 357}, {344, 358}, {356, 370}, {399, 414}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    Create(h);
    ASSERT_FALSE(h.Scan({{c.bad, {}, {}, {}}}));
    const auto map = h.Translation(402);
    for (auto [l, p] : c.blocks) {
      EXPECT_EQ(map[0][l], p) << l;
      EXPECT_EQ(map[1][l],
                l < 100 ? l : (l < 400 ? l + 1 + (l >= 344 ? 12 : 0) : (l == 400 ? 100 : 356)))
          << l;
    }
    h.Program();  // the strict checks: no block twice, none bad
  }
}

TEST(MtkFileTrans, BuiltPagesByteForByte) {
  SchemeHarness h(kGeo);
  Create(h);
  const SocketLists bad = {{{3}, {100}, {}, {356, 612}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto map = h.Translation(402);
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    // The boot header: eight copies of the blocks of image blocks 1 to 6.
    std::vector<u8> boot = h.ImagePage(0, 0);
    for (u32 g = 0; g < 8; ++g)
      for (u32 j = 1; j <= 6; ++j)
        store_le16(&boot[64 * g + 50 + 2 * (j - 1)], static_cast<u16>(map[s][j]));
    mtkcases::SpareV1(boot, 2048, false, 0);
    EXPECT_EQ(dev[s].at({0, 0}), boot);
    // Partition 2's first block: its block list on page 0, the partition table on its last page.
    std::vector<u8> list = h.ImagePage(10, 0);
    for (u32 j = 0; j < 20; ++j) store_le32(&list[4 * j], map[s][11 + j]);
    mtkcases::SpareV1(list, 2048, false, 0);
    EXPECT_EQ(dev[s].at({map[s][10], 0}), list);
    EXPECT_EQ(dev[s].at({map[s][10], 1}), h.ImagePage(10, 1));  // past the list
    std::vector<u8> table = h.ImagePage(10, 3);
    for (u32 u = 1; u <= 10; ++u) {
      store_le32(&table[16 * (u - 1) + 8], u < 3 ? map[s][u == 1 ? 10 : 30] : 0);
      if (u < 3) std::memcpy(&table[16 * (u - 1) + 12], "ENFB", 4);
    }
    store_le16(&table[160], 2);
    mtkcases::SpareV1(table, 2048, false, 0);
    EXPECT_EQ(dev[s].at({map[s][10], 3}), table);
    // The pattern pages: 12 plus the region's bad blocks (612 lies in no region).
    for (u32 r = 0; r < 2; ++r) {
      std::vector<u8> pattern = h.ImagePage(400 + r, 0);
      const u32 v = 12 + ((s == 1 && r == 0) || (s == 3 && r == 1) ? 1 : 0);
      store_le32(&pattern[64], v);
      store_le32(&pattern[320], v);
      mtkcases::SpareV1(pattern, 2048, true, v);
      EXPECT_EQ(dev[s].at({map[s][400 + r], 0}), pattern);
    }
    EXPECT_EQ(dev[s].at({map[s][200], 2}), h.ImagePage(200, 2));
  }
}

TEST(MtkFileTrans, BlockListsOfAnExactNumberOfPages) {
  // 512-byte pages hold 128 entries: a partition of 256 blocks fills pages 0 and 1; page 2 is
  // built without entries; page 3 is the partition table.
  const bbmtest::Geometry g{.dev_blocks = 1024, .img_blocks = 1024, .max_bad = 16};
  SchemeHarness h(g);
  mtkcases::SetParts(h, {{0, 4, 1, 0}, {4, 256, 1, 1}, {300, 256, 0, 10}}, "MFlag", false);
  std::vector<u8> img = h.image();
  mtkcases::PutTable(img, g, 311, mtkcases::Iota(10));
  h.SetImage(img);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({}));
  const auto dev = h.Program();
  for (u32 p = 0; p < 3; ++p) {
    std::vector<u8> list = h.ImagePage(4, p);
    for (u32 j = 0; j < 128 && 128 * p + j < 256; ++j) store_le32(&list[4 * j], 5 + 128 * p + j);
    mtkcases::SpareV1(list, 512, false, 0);
    EXPECT_EQ(dev[0].at({4, p}), list) << p;
  }
  std::vector<u8> table = h.ImagePage(4, 3);
  store_le32(&table[8], 4);
  std::memcpy(&table[12], "ENFB", 4);
  for (u32 u = 2; u <= 10; ++u) store_le32(&table[16 * (u - 1) + 8], 0);
  store_le16(&table[160], 1);
  mtkcases::SpareV1(table, 512, false, 0);
  EXPECT_EQ(dev[0].at({4, 3}), table);
}

TEST(MtkFileTrans, AllowancesAndShortages) {
  {
    // 480 logical blocks in 2 regions leave 8 blocks to spare; the count includes F + 256R.
    SchemeHarness h(kGeo);
    Create(h, Parts(480), mtkcases::Iota(480));
    h.host().socket_fail_answer = false;
    EXPECT_TRUE(h.Scan({{{}, {101, 102, 103, 104, 105, 106, 107, 108, 612}, {}, {}}}));
    EXPECT_TRUE(h.host().log_contains(
        "Found too many bad blocks in FS area: 9, on DUT3, max allowed is 8 \n"));
  }
  {
    // Eleven bad code blocks push the code past the ten-block gap into the FS area.
    SchemeHarness h(kGeo);
    Create(h);
    h.host().socket_fail_answer = false;
    EXPECT_TRUE(h.Scan({{{}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}, {}}}));
    EXPECT_TRUE(h.host().log_contains("Not enough good blocks for the MTK layout on DUT2 \n"));
  }
  {
    // Blocks outside the layout go to the last block.
    SchemeHarness h(kGeo);
    Create(h);
    ASSERT_FALSE(h.Scan({}));
    EXPECT_EQ(h.Translation(451)[2][450], 639u);
  }
}

TEST(MtkFileTrans, AShortFileSystemFailsItsSocketOnly) {
  mtkcases::ExpectFsShortagesFailOneSocket(
      [](SchemeHarness& h, u32 logical, const std::vector<u32>& table) {
        Create(h, Parts(logical), table);
      });
}

TEST(MtkFileTrans, TableAndParameterChecks) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    std::vector<u32> table;
    bool at_scan;
    const char* text;
  };
  std::vector<u32> past = mtkcases::Iota(300);
  past[5] = 488;  // beyond both regions' capacity
  std::vector<u32> back = mtkcases::Iota(300);
  back[250] = 3;  // back to region 0
  const std::vector<Case> cases = {
      {"table past the regions", Parts(), past, true,
       "File-system placement table entry 5 = 488 names unit 2 (2 units, unit 0 being filled)"},
      {"table going back", Parts(), back, true,
       "File-system placement table entry 250 = 3 names unit 0 (2 units, unit 1 being filled)"},
      {"256 blocks for unit 0", Parts(256), std::vector<u32>(256, 0), true,
       "File-system placement table entry 255 = 0 puts more blocks into unit 0 than it holds"},
      {"too many logical blocks", Parts(489), mtkcases::Iota(10), false,
       "MTK Partition 4: 489 file-system blocks exceed the 488 usable blocks of 2 units"},
      {"regions past the device",
       {{0, 10, 1, 0}, {10, 20, 1, 1}, {30, 60, 1, 1}, {100, 0x300, 0, 30}},
       mtkcases::Iota(30),
       false,
       "MTK Partition 4: 3 units from block 100 exceed the device"},
      {"FS first",
       {{100, 512, 0, 30}},
       mtkcases::Iota(30),
       false,
       "MTK Partition 1 is the FS partition: a code partition must come before it"},
      {"start past the device",
       {{0, 10, 1, 0}, {641, 1, 1, 0}},
       {},
       false,
       "Partition Address exceeds device size."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    if (c.at_scan) {
      Create(h, c.parts, c.table);
      h.ExpectError([&] { h.Scan({}); }, 553, c.text);
    } else {
      mtkcases::SetParts(h, c.parts, "MFlag", false);
      h.ExpectError([&] { h.Create(kId); }, 553, c.text);
    }
  }
  SchemeHarness h(kGeo);
  h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: MTK Partition 1 Start");
}

}  // namespace
