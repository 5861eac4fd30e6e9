// "MTK WCT/SE2/CS5 Style" (ID 178): per socket block maps built from the partitions and the
// image's tables (FMD4 and FMD5), and the pages that carry block numbers, byte for byte.
#include "bbm/schemes/BBMgr_MTK_WCT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "platform/ose/ose.h"
#include "wct_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using wctcases::Part;
constexpr u32 kId = 178;
constexpr u32 kNone = 0xFFFFFFFFu;

// ---- FMD4, feature mode 2 --------------------------------------------------------------------
//
// 320 blocks of 4 pages of 512 + 16 bytes, 16 bad blocks allowed. Boot area 0-1; partitions 0-2
// by plain skip; 3 an MFlash partition (its first block lists its blocks); 4 reserves 8 blocks
// for its 4 and starts the fixed-position partitions; 5 is tagged RESB. The file system: image
// blocks 40-49 in the region of physical blocks 48-303, its pattern block image block 50; the map
// table at block 60 page 1, the pattern page before it.
const std::vector<Part> kFmd4Parts = {{2, 3, 0, 0},  {5, 3, 0, 0},  {8, 4, 0, 0},
                                      {12, 6, 1, 0}, {20, 4, 0, 8}, {24, 4, 2, 0}};
constexpr u32 kFsL = 40, kFsP = 48, kFsBlocks = 10, kPattern = 50;

void Fmd4(SchemeHarness& h) {
  wctcases::SetParts(h, kFmd4Parts);
  h.host().set_param("FMD Version", 0x400);
  h.host().set_param("ECC Version", 1);
  h.host().set_param("Feature set", 2);
  h.host().set_param("FielSystem Start Block", kFsL);
  h.host().set_param("FielSystem Start Physical Block", kFsP);
  h.host().set_param("FileSystem Physical number of Blocks", 256);
  const u32 table = wctcases::Raw(h.geometry(), 60, 1, 0);
  h.host().set_param("Map Table Offset", table);
  std::vector<u8> img = h.image();
  // Image numbers are little-endian in bus-word order: on a 16-bit bus each word's bytes swap.
  const auto put = [&](u32 at, u32 v) {
    store_le32(&img[at], v);
    if (h.geometry().bus_width == 16) wctcases::SwapPairs(&img[at], 4);
  };
  put(table, kFsBlocks);
  for (u32 k = 0; k < kFsBlocks; ++k) put(table + 4 + 4 * k, k);
  h.SetImage(img);
}

// The FMD4 map from the format, counting good blocks one at a time.
std::vector<u32> Fmd4Map(const std::set<u32>& bad, u32 dev, u32 count) {
  const auto good = [&](u32 from, u32 n) {  // the n-th good block (0-based) from `from`
    u32 b = from;
    for (;; ++b)
      if (!bad.count(b) && n-- == 0) return b;
  };
  std::vector<u32> m(count, dev - 1);
  for (u32 x = 2; x < 20; ++x) m[x] = good(0, x - 2);  // plain skip up to partition 4
  u32 g = m[17] + 1;                                   // partition 4 after partition 3's end
  for (u32 x = 20; x < 24; ++x) g = (m[x] = good(g, 0)) + 1;
  g = m[20] + 8;  // partition 5 after partition 4's reserved room
  for (u32 x = 24; x < 28; ++x) g = (m[x] = good(g, 0)) + 1;
  m[kPattern] = good(kFsP, 0);
  for (u32 k = 0; k < kFsBlocks; ++k) m[kFsL + k] = good(kFsP, k + 1);
  return m;
}

TEST(MtkWctScheme, Fmd4MapsPerSocket) {
  SchemeHarness h(wctcases::kSmall);
  Fmd4(h);
  h.Create(kId);
  // Header blocks out; each partition's first block in and its gap to the next out; the pattern
  // block in and every block after it out.
  const auto& log = h.BlockSelectLog();
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
            (std::vector<std::string>{"1:0:0", "1:1:0", "done"}));
  EXPECT_EQ(log[3], "1:50:1");
  EXPECT_NE(std::find(log.begin(), log.end(), "1:18:0"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "1:39:0"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "1:40:0"), log.end());

  // Per socket: none; one in the plain area; one between the fixed partitions and one at the
  // region's start (the pattern block moves); one in the plain area and two after the region's
  // first block.
  const SocketLists bad = {{{}, {3}, {21, 48}, {6, 30, 49, 50}}};
  SocketLists map;
  for (u32 s = 0; s < 4; ++s) map[s] = Fmd4Map({bad[s].begin(), bad[s].end()}, 320, 304);
  EXPECT_EQ(map[2][kPattern], 49u);
  EXPECT_EQ(map[3][kFsL], 51u);
  h.ExpectLayout({bad, map});
  auto& x = h.as<BBMgr_MTK_WCT>();
  EXPECT_EQ(x.m_wct.m_BadBlksInRegion[2], std::vector<u32>{1});
  EXPECT_EQ(x.m_wct.m_BadBlksInRegion[3], std::vector<u32>{2});

  // The patched pages of every socket, from the format.
  const bbmtest::Devices dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const auto M = [&](u32 b) { return b < map[s].size() && map[s][b] != 319 ? map[s][b] : kNone; };
    const auto at = [&](u32 image, u32 page) { return dev[s].at({map[s][image], page}); };

    std::vector<u8> boot = h.ImagePage(2, 0);
    for (u32 g = 0; g < 8; ++g)
      for (u32 j = 1; j <= 6; ++j)
        store_le16(&boot[64 * g + 50 + 2 * (j - 1)], static_cast<u16>(2 + j < 5 ? M(2 + j) : 0));
    wctcases::Spare(boot, 512, false, false, 0);
    EXPECT_TRUE(at(2, 0) == boot);

    std::vector<u8> header = h.ImagePage(5, 0);
    std::memcpy(header.data(), "MTK_FOTA_SUPER_BLOCK_HEADER_V01", 31);
    EXPECT_TRUE(at(5, 0) == header);  // the image's spare stays

    std::vector<u8> space = h.ImagePage(5, 1);
    store_le32(&space[4], 4);
    for (u32 i = 2; i <= 15; ++i) {
      u8* r = &space[i < 12 ? 8 + 12 * (i - 2) : 144 + 12 * (i - 12)];
      if (i >= 6) {
        std::memset(r, 0, 12);
        continue;
      }
      const Part& p = kFmd4Parts[i];
      store_le32(r, M(p.start));
      store_le32(r + 4, M(p.start + p.size - 1));
      store_le32(r + 8, p.max ? M(p.start) + p.max - 1 : M(p.start + p.size - 1));
    }
    std::memset(&space[128], 0xFF, 16);  // the last partition is no U-image
    wctcases::SpaceSum(space);
    wctcases::Spare(space, 512, false, false, 0);
    EXPECT_TRUE(at(5, 1) == space);

    std::vector<u8> list = h.ImagePage(5, 2);
    for (u32 i = 2; i <= 11; ++i) {
      store_le32(&list[16 * (i - 2) + 8], i < 6 ? M(kFmd4Parts[i].start) : 0);
      if (i == 3) std::memcpy(&list[16 * (i - 2) + 12], "ENFB", 4);
      if (i == 5) std::memcpy(&list[16 * (i - 2) + 12], "RESB", 4);
    }
    store_le32(&list[160], 4);
    wctcases::Spare(list, 512, false, false, 0);
    EXPECT_TRUE(at(5, 2) == list);

    // Partition 3's block table: six entries after its first block (the last one past the
    // partition, as the format counts them); its page 1 is past the table.
    std::vector<u8> table = h.ImagePage(12, 0);
    for (u32 j = 0; j < 6; ++j) store_le32(&table[4 * j], M(13 + j));
    wctcases::Spare(table, 512, false, false, 0);
    EXPECT_TRUE(at(12, 0) == table);
    EXPECT_TRUE(at(12, 1) == h.ImagePage(12, 1));

    // The pattern page: the page before the map table, 12 + the region's bad blocks at 64 and
    // 320, the special spare values with the same number.
    const u32 v = 12 + (s == 2 ? 1 : s == 3 ? 2 : 0);
    std::vector<u8> pattern = h.ImagePage(60, 0);
    store_le32(&pattern[64], v);
    store_le32(&pattern[320], v);
    wctcases::Spare(pattern, 512, true, false, v);
    EXPECT_TRUE(at(kPattern, 0) == pattern);
    EXPECT_TRUE(at(kPattern, 1) == h.ImagePage(kPattern, 1));
  }
}

// On a 16-bit bus the page is patched with its words' bytes exchanged and exchanged back, so the
// numbers sit at the same byte offsets of the patched order; the map is the 8-bit bus's.
TEST(MtkWctScheme, Fmd4On16BitBus) {
  bbmtest::Geometry g = wctcases::kSmall;
  g.main_words = 256;
  g.spare_words = 8;
  g.bus_width = 16;
  SchemeHarness h(g);
  Fmd4(h);
  h.Create(kId);
  const SocketLists bad = {{{}, {3}, {}, {48}}};
  SocketLists map;
  for (u32 s = 0; s < 4; ++s) map[s] = Fmd4Map({bad[s].begin(), bad[s].end()}, 320, 304);
  h.ExpectLayout({bad, map});
  const bbmtest::Devices dev = h.Program();
  for (u32 s : {1u, 3u}) {
    SCOPED_TRACE(s);
    std::vector<u8> boot = h.ImagePage(2, 0);
    wctcases::SwapPairs(boot.data(), 528);
    for (u32 r = 0; r < 8; ++r)
      for (u32 j = 1; j <= 6; ++j)
        store_le16(&boot[64 * r + 50 + 2 * (j - 1)],
                   static_cast<u16>(2 + j < 5 ? map[s][2 + j] : 0));
    wctcases::Spare(boot, 512, false, false, 0);
    wctcases::SwapPairs(boot.data(), 528);
    EXPECT_TRUE(dev[s].at({map[s][2], 0}) == boot);

    const u32 v = s == 3 ? 13 : 12;
    std::vector<u8> pattern = h.ImagePage(60, 0);
    wctcases::SwapPairs(pattern.data(), 528);
    store_le32(&pattern[64], v);
    store_le32(&pattern[320], v);
    wctcases::Spare(pattern, 512, true, false, v);
    wctcases::SwapPairs(pattern.data(), 528);
    EXPECT_TRUE(dev[s].at({map[s][kPattern], 0}) == pattern);
  }
}

// FMD4 checks: feature mode 0 builds no map; the FS area must lie inside the device; too many
// bad blocks in the FS area fail the socket; a socket whose code reaches past the FS start fails.
TEST(MtkWctScheme, Fmd4ChecksAndSocketFailures) {
  {
    SchemeHarness h(wctcases::kSmall);
    Fmd4(h);
    h.host().set_param("Feature set", 0x10);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "Feature set = 16: FMD4 has no block map in feature mode 0");
  }
  {
    SchemeHarness h(wctcases::kSmall);
    Fmd4(h);
    h.host().set_param("FileSystem Physical number of Blocks", 300);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "FileSystem Physical number of Blocks = 300 from block 48 passes the device end");
  }
  {
    // The file system's 10 blocks and its pattern block from 300 pass the 304 blocks programmed.
    SchemeHarness h(wctcases::kSmall);
    Fmd4(h);
    h.host().set_param("FielSystem Start Block", 300);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "FielSystem Start Block = 300 with 10 map table blocks passes the 304 blocks "
                  "programmed (the device's last 16 are kept for bad blocks)");
  }
  {
    SchemeHarness h(wctcases::kSmall);
    Fmd4(h);
    std::vector<u8> img = h.image();
    store_le32(&img[wctcases::Raw(h.geometry(), 60, 1, 4 + 4 * 3)], 244);
    h.SetImage(img);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "FS map table entry 3 = 244 lies past the capacity of the 1 regions");
  }
  SchemeHarness h(wctcases::kSmall);
  Fmd4(h);
  h.host().set_param("FielSystem Start Physical Block", 28);
  h.Create(kId);
  // Socket 1's fixed partitions start at 29, beyond the FS start 28, after bad blocks 1-13 are
  // passed: the socket fails, the others are mapped.
  ASSERT_FALSE(h.Scan({{{}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("FS Image start after 28, on DUT3, currently 29 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
}

// Feature mode 1 with FMD4 and a file-system partition: every socket gets its own check and
// fails, none is left with an unbuilt map and no failure.
TEST(MtkWctScheme, Fmd4FeatureModeOneFailsEverySocket) {
  SchemeHarness h(wctcases::kSmall);
  std::vector<Part> parts = kFmd4Parts;
  parts.push_back({40, 20, 4, 0});
  wctcases::SetParts(h, parts);
  h.host().set_param("FMD Version", 0x400);
  h.host().set_param("ECC Version", 1);
  h.host().set_param("Feature set", 1);
  h.host().set_param("Ex-Header Block", 3);
  h.host().set_param("Ex-Header Addr", 0);
  h.image();
  h.Create(kId);
  ASSERT_FALSE(h.Scan({}));
  // The physical FS start is not read in this mode, so the start check fails every socket.
  EXPECT_EQ(h.host().socket_fails().size(), 4u);
  EXPECT_TRUE(h.host().log_contains("FS Image start after 0, on DUT4, currently 21 \n"));
}

// ---- FMD5, feature mode 1 --------------------------------------------------------------------

TEST(MtkWctScheme, Fmd5MapsAndReplacementRecords) {
  SchemeHarness h(wctcases::kSmall5);
  wctcases::Fmd5(h);
  h.Create(kId);
  auto& w = h.as<BBMgr_MTK_WCT>().m_wct;
  ASSERT_EQ(w.m_region_num, 3u);
  EXPECT_EQ(w.m_logical_remap_blk[0].log_blk_num, 21u);
  EXPECT_EQ(w.m_logical_remap_blk[1].log_blk_num, 34u);
  EXPECT_EQ(w.m_logical_remap_blk[2].log_blk_num, 42u);
  EXPECT_EQ(w.m_num_code_partitions, 6u);

  // Socket 0 none; 1 a region A data block's entry and its first replacement; 2 a code block and
  // region A's entries down to its reserve (no mapping-table block left: the socket fails and keeps
  // no map); 3 a code block and region C's first data block.
  const SocketLists bad = {{{}, {61, 73}, {3, 62, 74}, {2, 88}}};
  ASSERT_FALSE(h.Scan(bad));
  EXPECT_TRUE(h.host().log_contains(
      "Found too many bad blocks on DUT2, Can not allocate FS remap block \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  // image block -> physical block, per socket.
  const struct {
    u32 image;
    std::array<u32, 4> phys;
  } cases[] = {
      {2, {0, 0, kNone, 0}},
      {3, {1, 1, kNone, 1}},
      {4, {2, 2, kNone, 3}},
      {6, {4, 4, kNone, 5}},
      {7, {5, 5, kNone, 6}},
      {9, {12, 12, kNone, 13}},
      {16, {kNone, kNone, kNone, kNone}},
      {21, {74, 74, kNone, 74}},
      {22, {60, 60, kNone, 60}},
      {23, {61, 75, kNone, 61}},
      {34, {87, 87, kNone, 87}},
      {35, {76, 76, kNone, 76}},
      {43, {88, 88, kNone, 106}},
      {59, {104, 104, kNone, 104}},
  };
  for (const auto& c : cases)
    for (u32 s = 0; s < 4; ++s)
      EXPECT_EQ(w.m_dwBlockMap[s][c.image], c.phys[s]) << c.image << " socket " << s;
  // The remap index of the code blocks (the block-data table is the identity): partition 3
  // starts 5 entries further because partition 2 ends at its start.
  EXPECT_EQ(w.m_dwBlockRemapIdx[0][9], 12u);
  EXPECT_EQ(w.m_dwBlockRemapIdx[3][4], 3u);
  // The records: region, data block, group, row + 1, row.
  // Socket 1's data block 1: its entry and its first replacement are bad, two records.
  EXPECT_EQ(w.m_records[1], 2u);
  const u8* r1 = w.m_RemapRecords[1].get();
  EXPECT_EQ(std::vector<u8>(r1, r1 + 20), (std::vector<u8>{0, 1, 0, 1, 7, 0, 6, 0, 0xFF, 0xFF,
                                                           0, 1, 0, 1, 8, 0, 7, 0, 0xFF, 0xFF}));
  const u8* r3 = w.m_RemapRecords[3].get();
  EXPECT_EQ(std::vector<u8>(r3, r3 + 8), (std::vector<u8>{2, 0, 0, 0, 19, 0, 18, 0}));
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(16, phys);
  EXPECT_EQ(phys[0], 127u);  // an image block without a place: the device's last block
}

// The pages of feature mode 1: the boot page folds the socket's ex-header into each record;
// the ex-header crosses from page 0 into page 1 of its block; the list and space pages end
// before the U-image partition; partition 4's block table starts on page 1; the mapping-table
// pages carry the replacement rows and the group counters.
TEST(MtkWctScheme, Fmd5FeatureModeOnePages) {
  SchemeHarness h(wctcases::kSmall5);
  wctcases::Fmd5(h);
  h.Create(kId);
  const SocketLists bad = {{{}, {61}, {}, {}}};
  ASSERT_FALSE(h.Scan(bad));
  const bbmtest::Devices dev = h.Program();
  auto& w = h.as<BBMgr_MTK_WCT>().m_wct;
  for (u32 s : {0u, 1u}) {
    SCOPED_TRACE(s);
    const auto M = [&](u32 b) { return w.m_dwBlockRemapIdx[s][b]; };
    const auto at = [&](u32 image, u32 page) {
      return dev[s].at({w.m_dwBlockMap[s][image], page});
    };
    // The ex-header: 128 bytes from byte 500 of block 3's data, entries of partition 1's blocks.
    std::vector<u8> ex(128);
    const std::vector<u8> p0 = h.ImagePage(3, 0), p1 = h.ImagePage(3, 1);
    std::copy(p0.begin() + 500, p0.begin() + 512, ex.begin());
    std::copy(p1.begin(), p1.begin() + 116, ex.begin() + 12);
    for (u32 k = 0; k < 3; ++k) store_le32(&ex[0x20 + 8 * k], M(4 + k));
    store_le32(&ex[0x6C], M(6));
    std::vector<u8> e0 = p0, e1 = p1;
    std::copy(ex.begin(), ex.begin() + 12, e0.begin() + 500);
    std::copy(ex.begin() + 12, ex.end(), e1.begin());
    wctcases::Spare(e0, 512, false, true, 0);
    wctcases::Spare(e1, 512, false, true, 0);
    EXPECT_TRUE(at(3, 0) == e0);
    EXPECT_TRUE(at(3, 1) == e1);
    EXPECT_TRUE(at(3, 2) == h.ImagePage(3, 2));

    u32 fold = 0;
    for (u32 i = 0; i < 32; ++i) fold ^= load_le32(&ex[4 * i]);
    std::vector<u8> boot = h.ImagePage(2, 0);
    for (u32 g = 0; g < 8; ++g) {
      store_le32(&boot[64 * g + 24], load_le32(&boot[64 * g + 24]) ^ fold);
      for (u32 j = 1; j <= 6; ++j)
        store_le16(&boot[64 * g + 50 + 2 * (j - 1)],
                   static_cast<u16>(2 + j < 4 ? w.m_dwBlockMap[s][2 + j] : 0));
    }
    wctcases::Spare(boot, 512, false, true, 0);
    EXPECT_TRUE(at(2, 0) == boot);

    // List page: records of partitions 2-11, partition 2's block left 0 (mode 1), the U-image
    // partition 5 and beyond 0; tail = 6 - 2 - 1.
    std::vector<u8> list = h.ImagePage(7, 2);
    for (u32 i = 2; i <= 11; ++i) {
      store_le32(&list[16 * (i - 2) + 8], i > 2 && i < 5 ? M(wctcases::kFmd5Parts[i].start) : 0);
      if (i == 4) std::memcpy(&list[16 * (i - 2) + 12], "ENFB", 4);
    }
    store_le32(&list[160], 3);
    wctcases::Spare(list, 512, false, true, 0);
    EXPECT_TRUE(at(7, 2) == list);

    // Space page: partitions 3 and 4 (limit 5, count 2), the U-image record before record 10.
    std::vector<u8> space = h.ImagePage(7, 1);
    store_le32(&space[4], 2);
    for (u32 i = 3; i <= 16; ++i) {
      u8* r = &space[i < 13 ? 8 + 12 * (i - 3) : 144 + 12 * (i - 13)];
      if (i >= 5) {
        std::memset(r, 0, 12);
        continue;
      }
      const Part& p = wctcases::kFmd5Parts[i];
      store_le32(r, M(p.start));
      store_le32(r + 4, M(p.start + p.size - 1));
      store_le32(r + 8, M(p.start + p.size - 1));
    }
    store_le32(&space[128], M(14));
    store_le32(&space[132], M(15));
    std::memset(&space[136], 0xFF, 8);
    wctcases::SpaceSum(space);
    wctcases::Spare(space, 512, false, true, 0);
    EXPECT_TRUE(at(7, 1) == space);

    // Partition 4 (attribute 0x21): page 0 is the image's, page 1 lists blocks 12 and 13.
    EXPECT_TRUE(at(11, 0) == h.ImagePage(11, 0));
    std::vector<u8> table = h.ImagePage(11, 1);
    for (u32 j = 0; j < 3; ++j) store_le32(&table[4 * j], M(12 + j));
    wctcases::Spare(table, 512, false, true, 0);
    EXPECT_TRUE(at(11, 1) == table);

    // Region A's mapping table (600 bytes): socket 1's row 6 for data block 1 on page 0, the
    // counter of group 1 (7) on page 1 at 600 - 16 - 512 + 2.
    std::vector<u8> m0 = h.ImagePage(21, 0), m1 = h.ImagePage(21, 1);
    if (s == 1) {
      store_le16(&m0[2], 6);
      store_le16(&m1[74], 7);
    }
    wctcases::Spare(m0, 512, true, true, 0);
    wctcases::Spare(m1, 512, true, true, 0);
    EXPECT_TRUE(at(21, 0) == m0);
    EXPECT_TRUE(at(21, 1) == m1);
    EXPECT_TRUE(at(21, 2) == h.ImagePage(21, 2));
  }
}

// ---- image blocks the maps leave out -----------------------------------------------------------
//
// A programmed image block the map gives no block goes to the device's last block. One such block
// is written there; a second one, or a last block the socket reported bad, would be written twice
// or into a bad block, so the socket fails instead. Blocks past the FMD5 file system belong to no
// part of the layout: they get no block at all.
TEST(MtkWctScheme, UnplacedBlocksGoToTheLastBlockOnce) {
  // FMD4 with an empty map table: region 0's pattern block (image block 40) gets no place.
  const auto noFsBlocks = [](SchemeHarness& h) {
    Fmd4(h);
    std::vector<u8> img = h.image();
    store_le32(&img[wctcases::Raw(h.geometry(), 60, 1, 0)], 0);
    h.SetImage(img);
  };
  // Without a file system, partition 3 running into partition 4: the walk of partition 4 starts
  // from a block of its own, not placed yet, so partitions 4 and 5 (blocks 20-27) get none.
  const auto overlap = [](SchemeHarness& h) {
    Fmd4(h);
    h.host().set_param("FielSystem Start Block", kNone);
    h.host().set_param("MTK Partition 3 Size", 9);
  };
  // FMD5 with the file system starting where code partition 1 lies and holding no block, and a
  // block-data table that gives block 0 twice: code partition 1's block is past the file system
  // yet mapped, onto block 0, where partition 0 went.
  const auto codeAtFsStart = [](SchemeHarness& h) {
    const bbmtest::Geometry& g = h.geometry();
    for (const auto& [name, v] :
         wctcases::Fmd5Values(g, {{1, 1, 0, 0}, {2, 1, 0, 0}, {2, 0, 4, 0}}, 500))
      h.host().set_param(name, v);
    std::vector<u8> img = h.image();
    wctcases::Fmd5Image(img, g);
    const u32 entry1 = 16 * g.pages_per_block * g.main_words + 4 * 2;
    store_le32(&img[entry1 + entry1 / g.main_words * (g.page_bytes() - g.main_words)], 0);
    h.SetImage(img);
  };
  struct Case {
    const char* what;
    bbmtest::Geometry geo;
    std::function<void(SchemeHarness&)> setup;
    SocketLists bad;
    u32 failed;  // the sockets that fail, as bits
    u32 block;   // an image block and its translation on socket 0 when no socket fails
    u32 phys;
  };
  const std::vector<Case> cases = {
      {"region 0's pattern block unplaced", wctcases::kSmall, noFsBlocks, {}, 0, 40, 319},
      {"the same with the last block bad on socket 2",
       wctcases::kSmall,
       noFsBlocks,
       {{{}, {}, {319}, {}}},
       1u << 2,
       0,
       0},
      {"eight blocks unplaced", wctcases::kSmall, overlap, {}, 0xF, 0, 0},
      {"FMD5, blocks past the file system", wctcases::kSmall5, wctcases::Fmd5, {}, 0, 60, kNone},
      {"FMD5, a mapped block past the file system",
       wctcases::kSmall5,
       codeAtFsStart,
       {},
       0xF,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.geo);
    c.setup(h);
    h.Create(kId);
    ASSERT_FALSE(h.Scan(c.bad));
    u32 failed = 0;
    for (const auto& f : h.host().socket_fails()) failed |= f.mask;
    EXPECT_EQ(failed, c.failed);
    if (!c.failed) {
      EXPECT_EQ(h.Translation(c.block + 1)[0][c.block], c.phys);
    }
    h.Program();  // the strict checks on the sockets that pass
  }
}

// FMD5 places, from the file-system start on, only the disks' regions and the code partitions
// that lie there: every other block there has no block, so it is off the program list, and a
// block that stays selected has a block on every socket.
TEST(MtkWctScheme, Fmd5SelectsNothingPastTheFileSystem) {
  struct Range {
    u32 lo, hi;  // [lo, hi)
  };
  const struct {
    const char* what;
    std::vector<Part> parts;  // empty: the FMD5 layout of wctcases::Fmd5
    std::vector<Range> selected;
  } cases[] = {
      // Code blocks 2-15; regions A (20-31), B (32-40), C (41-59) without their header blocks;
      // blocks 60 on past the file system.
      {"three regions", {}, {{2, 16}, {21, 32}, {34, 41}, {42, 60}}},
      // Two empty file-system partitions: everything from the first one's start on is past it.
      {"empty file systems", {{2, 2, 0, 0}, {4, 3, 0, 0}, {7, 0, 4, 0}, {30, 0, 4, 0}}, {{2, 7}}},
      // The file system (empty) starts at block 2, below code partition 1 (blocks 3-4), which
      // keeps both its blocks.
      {"a code partition past the file-system start",
       {{1, 1, 0, 0}, {3, 2, 0, 0}, {2, 0, 4, 0}},
       {{1, 2}, {3, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(wctcases::kSmall5);
    if (c.parts.empty()) {
      wctcases::Fmd5(h);
    } else {
      for (const auto& [name, v] : wctcases::Fmd5Values(h.geometry(), c.parts, 500))
        h.host().set_param(name, v);
      std::vector<u8> img = h.image();
      wctcases::Fmd5Image(img, h.geometry());
      h.SetImage(img);
    }
    h.Create(kId);
    const SocketLists bad = {{{}, {3}, {61}, {127}}};
    ASSERT_FALSE(h.Scan(bad));
    EXPECT_TRUE(h.host().socket_fails().empty());
    const u32 n = h.scheme().NumBlocksProgGet();
    const SocketLists map = h.Translation(n);
    for (u32 b = 0; b < n; ++b) {
      const bool want = std::any_of(c.selected.begin(), c.selected.end(),
                                    [b](const Range& r) { return b >= r.lo && b < r.hi; });
      EXPECT_EQ(h.host().BlockSelected(1, b), want) << b;
      for (u32 s = 0; s < 4 && want; ++s) EXPECT_NE(map[s][b], kNone) << b << " socket " << s;
    }
    h.Program();
  }
}

TEST(MtkWctScheme, ImageAndParameterChecks) {
  const struct {
    std::function<void(SchemeHarness&)> change;
    std::string text;
  } cases[] = {
      {[](SchemeHarness& h) { h.host().set_param("Max Partitions", 0); },
       "Image Error: Number of Partitions set to 0."},
      {[](SchemeHarness& h) { h.host().set_param("Max Partitions", 17); },
       "Max Partitions = 17 exceeds the 16 partitions supported"},
      {[](SchemeHarness& h) { h.host().set_param("MTK Partition 2 Start", 129); },
       "Partition Address exceeds device size."},
      {[](SchemeHarness& h) { h.host().set_param("MTK Partition 6 Size", 120); },
       "MTK Partition 6 Size = 120 passes the device end (128 blocks)"},
      // The last 8 blocks are kept for bad blocks: image blocks 120 on are never programmed.
      {[](SchemeHarness& h) { h.host().set_param("MTK Partition 6 Size", 101); },
       "MTK Partition 6 Size = 101 from block 20 passes the 120 blocks programmed (the device's "
       "last 8 are kept for bad blocks)"},
      {[](SchemeHarness& h) {
         h.host().set_param("Max Partitions", 6);
         h.host().set_param("MTK Partition 5 Size", 107);
       },
       "MTK Partition 5 Size = 107 from block 14 passes the 120 blocks programmed (the device's "
       "last 8 are kept for bad blocks)"},
      {[](SchemeHarness& h) { h.host().set_param("MTK Partition 4 Start", 3); },
       "MTK Partition 4 Start = 3 lies below partition 3's start (9): code partitions must "
       "ascend"},
      {[](SchemeHarness& h) { h.host().set_param("MTK Partition 3 Attribute", 0x10); },
       "U-Image is not the last code image"},
      {[](SchemeHarness& h) { h.host().set_param("Ex-Header Addr", 2000); },
       "Ex-Header Addr = 2000: the ex-header passes its block's data"},
      {[](SchemeHarness& h) {
         std::vector<u8> img = h.image();
         store_le32(&img[wctcases::Raw(h.geometry(), 32, 0, 4)], 0);
         h.SetImage(img);
       },
       "FS region at image block 32: GroupNum = 0 is not 1 to 256"},
      {[](SchemeHarness& h) {
         std::vector<u8> img = h.image();
         store_le32(&img[wctcases::Raw(h.geometry(), 41, 0, 12)], 21);
         h.SetImage(img);
       },
       "FS region at image block 41: h0 = 1 with its data blocks passes the file system's end"},
      {[](SchemeHarness& h) {
         std::vector<u8> img = h.image();
         store_le32(&img[wctcases::Raw(h.geometry(), 20, 0, 48 + 4 * 3)], 200u << 8);
         h.SetImage(img);
       },
       "FS region at image block 20: table entry 3 = 0x0000C800 names no block or group of the "
       "region"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(wctcases::kSmall5);
    wctcases::Fmd5(h);
    c.change(h);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
}

}  // namespace
