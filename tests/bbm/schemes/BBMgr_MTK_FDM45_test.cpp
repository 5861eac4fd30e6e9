// The MTK FDM 4.5 scheme: the maps with reserving partitions, the file-system units, every
// rewritten page byte for byte in both spare layouts and both feature sets, the checks.
#include "bbm/schemes/BBMgr_MTK_FDM45.h"

#include <gtest/gtest.h>

#include "mtk_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using mtkcases::Part;

constexpr u32 kId = 157;
const bbmtest::Geometry kGeo = mtkcases::kGeometry;

// Boot 0-3, partition 2 at 4, an MR list partition at 8 (20 blocks), a RESB partition at 28
// reserving 40 blocks for its 30, another MR list partition at 58, the file-system area from
// 100: 2 units, 300 data blocks, the placement table in image block 402.
std::vector<Part> Parts() {
  return {{0, 4, 1, 0, 0},    {4, 4, 1, 0, 0},   {8, 20, 1, 1, 0},
          {28, 30, 1, 2, 40}, {58, 10, 1, 1, 0}, {100, 512, 0, 0, 300}};
}

BBMgr_MTK_FDM45& Create(SchemeHarness& h, u32 feature = 0, u32 version = 1,
                        const std::vector<Part>& parts = Parts()) {
  mtkcases::SetParts(h, parts, "MRFlag", true);
  h.host().set_param("Version", version);
  h.host().set_param("Feature set", feature);
  std::vector<u8> img = h.image();
  mtkcases::PutTable(img, h.geometry(), 402, mtkcases::Iota(300));
  h.SetImage(img);
  return static_cast<BBMgr_MTK_FDM45&>(h.Create(kId));
}

TEST(MtkFdm45, MapsOfReservingPartitions) {
  SchemeHarness h(kGeo);
  auto& x = Create(h);
  EXPECT_EQ(x.m_fdm_index, 5u);
  EXPECT_EQ(x.m_fdm_units, 2u);
  EXPECT_EQ(x.m_fdm_max_blocks, 300u);
  ASSERT_FALSE(h.Scan({{{}, {5, 40}, {}, {101}}}));
  struct Case {
    u32 block;
    std::array<u32, 4> phys;
  };
  const std::vector<Case> cases = {
      {4, {4, 4, 4, 4}},
      {27, {27, 28, 27, 27}},  // the plain skip below the reserving one
      {28, {28, 29, 28, 28}},
      {39, {39, 41, 39, 39}},  // from the previous partition's end
      {57, {57, 59, 57, 57}},
      {58, {68, 69, 68, 68}},  // after the 40 reserved blocks
      {67, {77, 78, 77, 77}},
      {100, {101, 101, 101, 102}},  // the file system
      {400, {100, 100, 100, 100}},
      {401, {356, 356, 356, 356}},
  };
  const auto map = h.Translation(402);
  for (const Case& c : cases)
    for (u32 s = 0; s < 4; ++s) EXPECT_EQ(map[s][c.block], c.phys[s]) << c.block << " on " << s;
  h.Program();  // the strict checks
  // Feature set 1: the plain skip for everything below the file system.
  SchemeHarness plain(kGeo);
  Create(plain, 1);
  ASSERT_FALSE(plain.Scan({{{}, {5, 40}, {}, {}}}));
  EXPECT_EQ(plain.Translation(60)[1][58], 60u);
}

TEST(MtkFdm45, SuperBlockPagesAndListsLayoutOne) {
  SchemeHarness h(kGeo);
  Create(h);
  const SocketLists bad = {{{}, {5, 40}, {}, {356}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto map = h.Translation(402);
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const auto& m = map[s];
    std::vector<u8> boot = h.ImagePage(0, 0);
    for (u32 g = 0; g < 8; ++g)
      for (u32 j = 1; j <= 6; ++j)
        store_le16(&boot[64 * g + 50 + 2 * (j - 1)], j < 4 ? static_cast<u16>(m[j]) : 0);
    mtkcases::SpareV1(boot, 2048, false, 0);
    EXPECT_EQ(dev[s].at({0, 0}), boot);
    // The super-block header keeps the image's spare.
    std::vector<u8> header = h.ImagePage(4, 0);
    std::memcpy(header.data(), "MTK_FOTA_SUPER_BLOCK_HEADER_V01", 31);
    EXPECT_EQ(dev[s].at({m[4], 0}), header);
    // The partition ranges: first block, last block, last reserved block of partitions 2-4.
    std::vector<u8> ranges = h.ImagePage(4, 1);
    store_le32(&ranges[4], 3);
    const u32 r[3][3] = {{m[8], m[27], m[27]}, {m[28], m[57], m[28] + 39}, {m[58], m[67], m[67]}};
    for (u32 k = 2; k < 16; ++k) {
      u8* e = &ranges[k < 12 ? 8 + 12 * (k - 2) : 144 + 12 * (k - 12)];
      for (u32 w = 0; w < 3; ++w) store_le32(e + 4 * w, k < 5 ? r[k - 2][w] : 0);
    }
    std::memset(&ranges[128], 0xFF, 16);
    std::memset(&ranges[192], 0, 76);
    u32 sum = 0;
    for (u32 w = 0; w < 67; ++w) sum += load_le32(&ranges[4 * w]);
    store_le32(&ranges[268], sum);
    mtkcases::SpareV1(ranges, 2048, false, 0);
    EXPECT_EQ(dev[s].at({m[4], 1}), ranges);
    // The tags of partitions 2 to 11.
    std::vector<u8> tags = h.ImagePage(4, 2);
    for (u32 k = 2; k <= 11; ++k) {
      store_le32(&tags[16 * (k - 2) + 8], k < 5 ? m[k == 2 ? 8 : k == 3 ? 28 : 58] : 0);
      if (k == 2 || k == 4) std::memcpy(&tags[16 * (k - 2) + 12], "ENFB", 4);
      if (k == 3) std::memcpy(&tags[16 * (k - 2) + 12], "RESB", 4);
    }
    store_le32(&tags[160], 3);
    mtkcases::SpareV1(tags, 2048, false, 0);
    EXPECT_EQ(dev[s].at({m[4], 2}), tags);
    EXPECT_EQ(dev[s].at({m[4], 3}), h.ImagePage(4, 3));
    // The block lists of the MR partitions.
    // The entries are the map's own: image block 68 has no block (0xFFFFFFFF).
    for (auto [start, size] : {std::pair<u32, u32>{8, 20}, {58, 10}}) {
      std::vector<u8> list = h.ImagePage(start, 0);
      for (u32 j = 0; j < size; ++j)
        store_le32(&list[4 * j], h.as<BBMgr_MTK_FDM45>().m_maps.Mapped(s, start + j + 1));
      mtkcases::SpareV1(list, 2048, false, 0);
      EXPECT_EQ(dev[s].at({m[start], 0}), list) << start;
    }
    EXPECT_EQ(dev[s].at({m[28], 0}), h.ImagePage(28, 0));  // RESB: no list
    // The unit headers: 12 plus the unit's bad blocks, the header flag's layout.
    for (u32 u = 0; u < 2; ++u) {
      std::vector<u8> unit = h.ImagePage(400 + u, 0);
      const u32 v = 12 + (s == 3 && u == 1 ? 1 : 0);
      store_le32(&unit[64], v);
      store_le32(&unit[320], v);
      mtkcases::SpareV1(unit, 2048, true, v);
      EXPECT_EQ(dev[s].at({m[400 + u], 0}), unit);
      EXPECT_EQ(dev[s].at({m[400 + u], 1}), h.ImagePage(400 + u, 1));
    }
  }
}

TEST(MtkFdm45, PartitionTablePageLayoutTwo) {
  SchemeHarness h(kGeo);
  Create(h, 1, 2);
  ASSERT_FALSE(h.Scan({{{2}, {}, {}, {}}}));
  const auto map = h.Translation(402);
  const auto dev = h.Program();
  const auto& m = map[0];
  std::vector<u8> table = h.ImagePage(4, 3);
  for (u32 k = 1; k <= 10; ++k) {
    store_le32(&table[16 * (k - 1) + 8], k < 5 ? m[k == 1 ? 4 : k == 2 ? 8 : k == 3 ? 28 : 58] : 0);
    if (k == 2 || k == 4) std::memcpy(&table[16 * (k - 1) + 12], "ENFB", 4);
    if (k == 3) std::memcpy(&table[16 * (k - 1) + 12], "RESB", 4);
  }
  store_le32(&table[160], 4);
  mtkcases::SpareV2(table, 2048, false);
  EXPECT_EQ(dev[0].at({m[4], 3}), table);
  EXPECT_EQ(dev[0].at({m[4], 0}), h.ImagePage(4, 0));  // no super-block pages
  std::vector<u8> unit = h.ImagePage(400, 0);
  store_le32(&unit[64], 12);
  store_le32(&unit[320], 12);
  mtkcases::SpareV2(unit, 2048, true);
  EXPECT_EQ(dev[0].at({m[400], 0}), unit);
  std::vector<u8> boot = h.ImagePage(0, 0);
  for (u32 g = 0; g < 8; ++g)
    for (u32 j = 1; j <= 6; ++j)
      store_le16(&boot[64 * g + 50 + 2 * (j - 1)], j < 4 ? static_cast<u16>(m[j]) : 0);
  mtkcases::SpareV2(boot, 2048, false);
  EXPECT_EQ(dev[0].at({0, 0}), boot);
}

TEST(MtkFdm45, AShortFileSystemFailsItsSocketOnly) {
  mtkcases::ExpectFsShortagesFailOneSocket(
      [](SchemeHarness& h, u32 logical, const std::vector<u32>& table) {
        std::vector<Part> parts = Parts();
        parts[5].max = logical;
        mtkcases::SetParts(h, parts, "MRFlag", true);
        h.host().set_param("Version", 1);
        h.host().set_param("Feature set", 0);
        std::vector<u8> img = h.image();
        mtkcases::PutTable(img, h.geometry(), 100 + logical + 2, table);
        h.SetImage(img);
        h.Create(kId);
      });
}

TEST(MtkFdm45, AllowanceAndChecks) {
  {
    // 300 data blocks in 2 units: 188 to spare. A unit with 2 bad blocks carries 14.
    SchemeHarness h(kGeo);
    Create(h);
    ASSERT_FALSE(h.Scan({{{120, 130}, {}, {}, {}}}));
    EXPECT_EQ(h.as<BBMgr_MTK_FDM45>().m_fdm_unit_bad_p[0][0], 2u);
  }
  struct Case {
    const char* what;
    std::vector<Part> parts;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"file system first",
       {{100, 512, 0, 0, 30}},
       "MTK Partition 1 is the file-system partition: a code partition must come before it"},
      {"too many data blocks",
       {{0, 4, 1, 0, 0}, {100, 0x300, 0, 0, 733}},
       "MTK Partition 2: 733 file-system blocks exceed the 732 usable blocks of 3 units"},
      {"start past the device", {{641, 4, 1, 0, 0}}, "Partition Address exceeds device size."},
      // A reserving partition continues from the blocks of the one before it, which the walk
      // has not placed when that one lies at or above it: its blocks would get none.
      {"reserving partition inside the one before it",
       {{0, 4, 1, 0, 0}, {4, 4, 1, 0, 0}, {6, 20, 1, 0, 10}, {100, 512, 0, 0, 300}},
       "MTK Partition 3 Start (block 6) lies inside or below MTK Partition 2 (Start 4, Size 4)"},
      {"partitions on one block, no file system",
       {{1, 1, 1, 0, 1}, {1, 1, 1, 0, 1}, {1, 1, 1, 0, 1}, {2, 16, 16, 0, 1}},
       "MTK Partition 3 Start (block 1) lies inside or below MTK Partition 2 (Start 1, Size 1)"},
      {"size near 2^32 before a reserving partition",
       {{0, 4, 1, 0, 0}, {4, 0xFFFFFFFE, 1, 0, 0}, {30, 20, 1, 0, 10}, {100, 512, 0, 0, 300}},
       "MTK Partition 3 Start (block 30) lies inside or below MTK Partition 2 (Start 4, Size "
       "4294967294)"},
      {"descending reserving partitions",
       {{0, 4, 1, 0, 0},
        {4, 4, 1, 0, 0},
        {40, 20, 1, 0, 30},
        {10, 10, 1, 0, 0},
        {100, 512, 0, 0, 300}},
       "MTK Partition 4 Start (block 10) lies inside or below MTK Partition 3 (Start 40, Size "
       "20)"},
      // The last 16 of the 640 blocks are kept for bad blocks: image blocks 624 on are never
      // programmed, so a partition or file system reaching them would lose its data.
      {"code partition past the blocks programmed",
       {{0, 4, 1, 0, 0}, {4, 621, 1, 0, 0}},
       "MTK Partition 2 Size = 621 from block 4 passes the 624 blocks programmed (the device's "
       "last 16 are kept for bad blocks)"},
      {"code partition before the file system past the blocks programmed",
       {{0, 4, 1, 0, 0}, {4, 4, 1, 0, 0}, {8, 617, 1, 0, 0}, {630, 0, 0, 0, 0}},
       "MTK Partition 3 Size = 617 from block 8 passes the 624 blocks programmed (the device's "
       "last 16 are kept for bad blocks)"},
      {"file system past the blocks programmed",
       {{0, 4, 1, 0, 0}, {4, 4, 1, 0, 0}, {384, 256, 0, 0, 240}},
       "MTK Partition 3: 240 data blocks and 1 unit headers from block 384 passes the 624 "
       "blocks programmed (the device's last 16 are kept for bad blocks)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    mtkcases::SetParts(h, c.parts, "MRFlag", true);
    h.host().set_param("Version", 1);
    h.host().set_param("Feature set", 0);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  SchemeHarness h(kGeo);
  mtkcases::SetParts(h, Parts(), "MRFlag", true);
  h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: Version");
  // Without a file-system partition (and no partition reserving room) every block follows the
  // plain skip.
  SchemeHarness none(kGeo);
  std::vector<Part> code = Parts();
  code[5].code = 1;
  code[5].max = code[3].max = 0;
  Create(none, 0, 1, code);
  ASSERT_FALSE(none.Scan({}));
  EXPECT_EQ(none.Translation(101)[0][100], 100u);
  // With feature set 1 the partitions play no part in the maps: one on another is taken.
  SchemeHarness plain(kGeo);
  Create(plain, 1, 1, {{0, 4, 1, 0, 0}, {4, 4, 1, 0, 0}, {6, 20, 1, 0, 10}, {100, 512, 0, 0, 300}});
  ASSERT_FALSE(plain.Scan({}));
  plain.Program();
}

// An image block the layout gives no block to (here those between partition 4's blocks and
// partition 5's Start) goes to the device's last block. One such block is written there; a
// second, or a last block reported bad, would be written twice or into a bad block, so the
// socket fails instead.
TEST(MtkFdm45, UnplacedBlocksGoToTheLastBlockOnce) {
  struct Case {
    const char* what;
    u32 start5;  // partition 5 Start: 58 leaves no block out
    SocketLists bad;
    u32 failed;  // the sockets that fail, as bits
  };
  const std::vector<Case> cases = {
      {"one block out", 59, {}, 0},
      {"one block out, the last block bad on socket 2", 59, {{{}, {}, {639}, {}}}, 1u << 2},
      {"two blocks out", 60, {}, 0xF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    std::vector<Part> parts = Parts();
    parts[4].start = c.start5;
    parts[4].size = 68 - c.start5;
    Create(h, 0, 1, parts);
    ASSERT_FALSE(h.Scan(c.bad));
    u32 failed = 0;
    for (const auto& f : h.host().socket_fails()) failed |= f.mask;
    EXPECT_EQ(failed, c.failed);
    if (!c.failed) {
      EXPECT_EQ(h.Translation(59)[0][58], 639u);
    }
    h.Program();  // the strict checks on the sockets that pass
  }
}

}  // namespace
