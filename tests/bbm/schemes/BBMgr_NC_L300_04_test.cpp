// The NComputing L300 scheme: partition 0 in place and the skip-mapped partitions above it,
// the header of a data offset, the block-7 and short-window reports, the mark list and the
// configurations it refuses.
#include "bbm/schemes/BBMgr_NC_L300_04.h"

#include <gtest/gtest.h>

#include <set>

#include "partition_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using partcases::kNone;
using partcases::Part;

constexpr u32 kNc = 182;
const Geometry kLarge{.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 1, .max_bad = 24};

// Partitions are numbered from 0 here, and the count follows the list, so a test that needs a
// count different from its list sets the parameters itself.
void SetNc(SchemeHarness& h, const std::vector<Part>& parts, u32 offset_words = 0) {
  h.host().set_param("QMP Max Partitions", static_cast<u32>(parts.size()));
  h.host().set_param("QMP Data Offset", offset_words);
  partcases::SetParts(h, parts, static_cast<u32>(parts.size()), 0);
}

// Each socket's map by the rule, indexed by image block: partition 0's blocks in place (a bad
// one left out), the others' window walks, each entry OB above its device block.
bbmtest::SocketLists NcMaps(u32 dev, const std::vector<Part>& parts,
                            const bbmtest::SocketLists& bad, u32 ob) {
  bbmtest::SocketLists maps;
  for (u32 s = 0; s < 4; ++s) {
    const std::set<u32> is_bad(bad[s].begin(), bad[s].end());
    // Image blocks in no partition keep kNone, as do those of an unused one.
    maps[s].assign(dev, kNone);
    // Partition 0 is mapped over its whole window, not just its data length; with ob 1, blocks 0
    // to 4 fill entries 1 to 5. The d + ob bound keeps the shifted index inside the map.
    for (u32 d = parts[0].start; d <= parts[0].end && d + ob < dev; ++d)
      maps[s][d + ob] = is_bad.count(d) ? kNone : d;
    for (u32 j = 1; j < parts.size(); ++j) {
      if (parts[j].start == kNone) continue;
      // The device position runs apart from d: a bad block moves phys on once more, and the shift
      // lasts to the end of the window. phys is not held at End, so with block 12 bad in the
      // window 10 to 1023 of a 1024-block device, entry 1023 gets 1024.
      u32 phys = parts[j].start;
      for (u32 d = parts[j].start; d <= parts[j].end && d + ob < dev; ++d) {
        while (is_bad.count(phys)) ++phys;
        maps[s][d + ob] = phys++;
      }
    }
  }
  return maps;
}

TEST(NcL300Scheme, PartitionZeroInPlaceAndSkipMappedPartitionsAbove) {
  SchemeHarness h(kLarge);
  const std::vector<Part> parts = {{0, 9, 10}, {10, 1023, 900}};
  SetNc(h, parts);
  h.Create(kNc);
  std::vector<u32> selected = partcases::Range(0, 909);
  EXPECT_EQ(partcases::Selected(h, 1024), selected);
  // Blocks 9 and 10 on socket 2 lie on either side of the partition border: 9 leaves image block 9
  // without a block, while 10 pushes image block 10 to 11. Block 1000 lies above the data, which
  // ends at 909, but still shifts the map from entry 1000 on.
  const bbmtest::SocketLists bad = {{{3, 12}, {}, {9, 10}, {1000}}};
  h.ExpectLayout({bad, NcMaps(1024, parts, bad, 0)});
  const auto map = h.Translation();
  EXPECT_EQ(map[0][3], kNone);
  EXPECT_EQ(map[0][9], 9u);  // the partition's last block is mapped too
  EXPECT_EQ(map[0][10], 10u);
  EXPECT_EQ(map[0][11], 11u);
  EXPECT_EQ(map[0][12], 13u);
  // Image block 3 is not programmed on socket 0 (its block is bad), on the others it is.
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].count({3, 0}), 0u);
  EXPECT_EQ(dev[1].at({3, 0}), h.ImagePage(3, 0));
  EXPECT_EQ(dev[2].count({9, 0}), 0u);
  EXPECT_EQ(dev[2].at({11, 0}), h.ImagePage(10, 0));
  // A bad block in partition 0 costs its data on that socket but reports no socket failure.
  EXPECT_TRUE(h.host().socket_fails().empty());
}

TEST(NcL300Scheme, BlockSevenAndShortWindowsFailTheSocket) {
  SchemeHarness h(kLarge);
  // Partition 1 has 10 blocks for 8 of data, so two bad blocks fit and a third leaves only 7 good
  // ones.
  SetNc(h, {{0, 9, 10}, {10, 19, 8}, {20, 29, 8}, {30, 1023, 900}});
  h.Create(kNc);
  // Block 7 on socket 1: one line per partition above 0; three bad blocks in partition 1 on
  // socket 2.
  EXPECT_FALSE(h.Scan({{{}, {7}, {11, 12, 13}, {}}}));
  const auto& log = h.host().log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Block#7 is bad on DUT3 \n"), 3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Not enough blocks in partition 1 on DUT2 \n"), 1);
  // Socket s appears as DUT 4 - s in the log and as bit s in the record, so socket 1 is DUT3 and
  // mask 0x2.
  const host::SocketFailRecord skt3{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1};
  const host::SocketFailRecord skt2{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1};
  // The order shows the sockets handled one after another: going partition by partition would put
  // skt2 second.
  EXPECT_EQ(h.host().socket_fails(), (std::vector<host::SocketFailRecord>{skt3, skt3, skt3, skt2}));
  // With the host answering false to a failure, Scan returns true; before, it returned false in
  // spite of the four failures.
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{}, {7}, {}, {}}}));
}

TEST(NcL300Scheme, DataOffsetOfWholeBlocks) {
  const Geometry g{.dev_blocks = 32,
                   .img_blocks = 32,
                   .pages_per_block = 64,
                   .max_bad = 4,
                   .main_words = 2048,
                   .spare_words = 64};
  const std::vector<Part> parts = {{0, 4, 3}, {10, 20, 5}};
  SchemeHarness h(g);
  SetNc(h, parts, 135168);  // one block of 64 pages of 2112 bytes
  auto& x = static_cast<BBMgr_NC_L300_04&>(h.Create(kNc));
  EXPECT_EQ(x.m_dataOffsetBlocks, 1u);
  // The header is out; partition 0's data are image blocks 1-3, partition 1's 11-15.
  EXPECT_EQ(partcases::Selected(h, 32), (std::vector<u32>{1, 2, 3, 11, 12, 13, 14, 15}));
  // Bad blocks are device numbers, one below their image blocks. Socket 1's block 2 takes image
  // block 3 away, socket 2's block 10 moves image block 11 to device block 11, and socket 3's
  // block 4 lies beyond the three data blocks of partition 0.
  const bbmtest::SocketLists bad = {{{}, {2}, {10}, {4, 11}}};
  h.ExpectLayout({bad, NcMaps(32, parts, bad, 1)});
  ASSERT_FALSE(h.Scan(bad));
  const auto map = h.Translation();
  EXPECT_EQ(map[0][1], 0u);
  EXPECT_EQ(map[0][11], 10u);
  EXPECT_EQ(map[2][11], 11u);
  EXPECT_EQ(map[1][3], kNone);

  SchemeHarness e(g);
  SetNc(e, parts, 1000);
  e.ExpectError([&] { e.Create(kNc); }, 553,
                "This algorithm only supports data beginning at a block offset.");
}

TEST(NcL300Scheme, MarkListOfTheDefaultWordAndTheMarkPosition) {
  struct Case {
    const char* what;
    Geometry geo;
    // Empty leaves the parameter unset, which differs from position 0: that adds a mark at entry
    // 0.
    std::optional<u32> position;
    std::vector<std::pair<u32, u16>> marks;
  };
  const Geometry x8_512{.dev_blocks = 16, .img_blocks = 16};
  const Geometry x8_2048{.dev_blocks = 16, .img_blocks = 16, .main_words = 2048, .spare_words = 64};
  const Geometry x16{
      .dev_blocks = 16, .img_blocks = 16, .main_words = 1024, .spare_words = 32, .bus_width = 16};
  const std::vector<Case> cases = {
      {"x8 512, position 0", x8_512, 0, {{0, 3}, {5, 3}}},
      {"x8 512, no position", x8_512, std::nullopt, {{5, 3}}},
      {"x8 2048, position 7", x8_2048, 7, {{0, 3}, {7, 3}}},
      {"x16, position 6", x16, 6, {{0, 1}, {6, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.geo);
    SetNc(h, {{0, 15, 10}});
    if (c.position) h.host().set_param("BB Mark position", *c.position);
    h.Create(kNc);
    // The configured position adds to the default entry and does not replace it: position 7 on the
    // 2048 page gives entries 0 and 7. Entry 63 is 15 in each case.
    std::vector<u16> want(64, 0);
    for (auto [pos, code] : c.marks) want[pos] = code;
    want[63] = 15;
    const u16* got = h.scheme().GetSpecialBBmark();
    EXPECT_EQ(std::vector<u16>(got, got + 64), want);
  }
  SchemeHarness h(x8_512);
  SetNc(h, {{0, 15, 10}});
  // Position 63 would overwrite the 15 in the last entry, so it is refused.
  h.host().set_param("BB Mark position", 63);
  h.ExpectError([&] { h.Create(kNc); }, 553,
                "BB Mark position gives entry 63, outside the special bad block mark list of 64 "
                "entries");
}

TEST(NcL300Scheme, ConfigurationErrors) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    // Kept apart from parts.size(), as the missing-parameter case announces 2 partitions and sets
    // only one.
    u32 count;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no partitions", {}, 0, "Image Error: Number of Partitions set to 0."},
      {"more partitions than blocks",
       {},
       65,
       "QMP Max Partitions = 65 exceeds the device's 64 blocks"},
      {"missing", {{0, 9, 5}}, 2, "Missing parameter: QMP Partition 1 Start"},
      {"end past the device", {{0, 65, 5}}, 1, "Partition End Address exceeds device size."},
      {"partition 0 unused",
       {{kNone, 0, 0}, {10, 20, 5}},
       2,
       "QMP Partition 0 Start marks partition 0 not used; it must be used"},
      {"length above its window",
       {{0, 9, 5}, {10, 20, 12}},
       2,
       "QMP Partition 1 Length exceeds the 11 blocks of its partition"},
      {"overlap",
       {{0, 9, 5}, {9, 20, 5}},
       2,
       "QMP Partition 1 Start to QMP Partition 1 End overlaps QMP Partition 0 Start to QMP "
       "Partition 0 End"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64});
    h.host().set_param("QMP Max Partitions", c.count);
    h.host().set_param("QMP Data Offset", 0);
    partcases::SetParts(h, c.parts, static_cast<u32>(c.parts.size()), 0);
    h.ExpectError([&] { h.Create(kNc); }, 553, c.text);
  }
  // With a data offset of a block, a partition whose data reaches the device's last block
  // would leave its last block unprogrammed.
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64});
  // Data blocks 10 to 63 move up by one to image blocks 11 to 64, and 63 is the last.
  SetNc(h, {{0, 9, 5}, {10, 63, 54}}, 2112);
  h.ExpectError([&] { h.Create(kNc); }, 553,
                "QMP Partition 1 Length with a data offset of 1 blocks reaches past the device's "
                "64 blocks");
  SchemeHarness m({.dev_blocks = 64, .img_blocks = 64});
  // An End of 64, one past the last block, gets through Create and is stopped only by Scan; 65 in
  // the table above is already refused by Create.
  SetNc(m, {{0, 9, 5}, {10, 64, 5}});
  m.Create(kNc);
  m.ExpectError([&] { m.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

}  // namespace
