#include "sg_bbt_v2_cases.h"

#include <gtest/gtest.h>

namespace sgv2cases {

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using host::SocketFailRecord;
using partcases::kNone;

SchemeHarness& Create(SchemeHarness& h, u32 id, const std::vector<Part>& parts) {
  SetKeys(h, parts);
  h.Create(id);
  return h;
}

}  // namespace

void ExpectPartitionMaps(u32 id) {
  const std::vector<Part> parts = {{0, 9, 8}, {10, 40, 20}, {41, 63, 10}};
  // Block 3 bad: logical 0-2 on 0-2, 3-9 on 4-10; bad 63 and 61: logical 63 on 62, 62 on 60.
  const std::vector<SocketLists> cases = {bbmtest::Same({}), {{{}, {3}, {12, 62}, {41, 61, 63}}}};
  for (const auto& bad : cases) {
    SchemeHarness h(Geo(64));
    Create(h, id, parts);
    h.ExpectLayout({bad, Maps(64, parts, bad)});
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
  EXPECT_EQ(Map(64, parts, {3})[9], 10u);
  EXPECT_EQ(Map(64, parts, {41, 61, 63})[62], 60u);

  // Three bad blocks in a partition with two spare blocks: the socket fails (partition counted
  // from 0), the mapping goes on; a stop answer is returned.
  for (bool answer : {true, false}) {
    SchemeHarness h(Geo(64));
    Create(h, id, parts);
    h.host().socket_fail_answer = answer;
    EXPECT_EQ(h.Scan({{{}, {}, {3, 4, 5}, {}}}), !answer);
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 4, 0, 1}}));
    EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 0 on DUT2 \n"));
  }
}

void ExpectSelection(u32 id, bool writes_tables) {
  using partcases::Concat;
  using partcases::DeselectedDown;
  using partcases::Dones;
  SchemeHarness h(Geo(1024));
  Create(h, id, {{4, 15, 10}, {20, 30, 5}});
  // Entries 16 .. 4 unused, entry 3 after a used one: the device's tail; then the gaps below
  // partitions 2 and 1, one commit per entry; then the table blocks.
  const auto tables =
      writes_tables ? std::vector<std::string>{"1:1023:1", "1:1022:1", "done"} : Dones(1);
  EXPECT_EQ(h.BlockSelectLog(),
            Concat({Dones(13), DeselectedDown(1023, 25), Dones(1), DeselectedDown(19, 14), Dones(1),
                    DeselectedDown(3, 0), Dones(1), tables}));

  // No partition used: no image block has a block to go to, so none stays selected but the
  // table blocks where they are written.
  SchemeHarness none(Geo(64));
  Create(none, id, {});
  const std::vector<u32> top = writes_tables ? std::vector<u32>{62, 63} : std::vector<u32>{};
  EXPECT_EQ(partcases::Selected(none, 64), top);
  ASSERT_FALSE(none.Scan({{{}, {5}, {63}, {}}}));
  none.Program();

  // Descending partitions (a negative gap) take nothing out of the selection for that gap.
  SchemeHarness down(Geo(64));
  Create(down, id, {{30, 40, 5}, {10, 20, 5}});
  for (const auto& e : down.BlockSelectLog()) {
    if (e == "done" || e.back() == '1') continue;
    const u32 b = static_cast<u32>(std::stoul(e.substr(2)));
    EXPECT_FALSE((b >= 30 && b < 35) || (b >= 10 && b < 15)) << e;
  }
}

void ExpectTablePages(u32 id, u32 table_pages) {
  constexpr u32 kD = 1024;
  const std::vector<Part> parts = {{0, kD - 1, 1000}};
  SchemeHarness h(Geo(kD, 8));
  Create(h, id, parts);
  const SocketLists bad = {{{}, {5, 1023}, {1021, 1023}, {3, 7, 1022}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const auto map = Map(kD, parts, bad[s]);
    const u32 n = static_cast<u32>(bad[s].size());
    for (u32 copy = 0; copy < 2; ++copy) {
      const u32 blk = map[kD - 1 - copy];
      for (u32 p = 0; p < 8; ++p) {
        SCOPED_TRACE("copy " + std::to_string(copy) + " page " + std::to_string(p));
        if (table_pages == 0) {
          // Nothing is written on the two top blocks: the data of the partition ends below.
          EXPECT_EQ(dev[s].count({blk, p}), 0u);
        } else if (p < table_pages) {
          ASSERT_TRUE(dev[s].count({blk, p})) << blk;
          EXPECT_EQ(dev[s].at({blk, p}), Coded(p % 2 ? Bitmap(bad[s]) : Header(copy, kD, n)));
        } else {
          ASSERT_TRUE(dev[s].count({blk, p})) << blk;
          EXPECT_EQ(dev[s].at({blk, p}), h.ImagePage(kD - 1 - copy, p));
        }
      }
    }
  }
  if (table_pages == 0) return;
  // The Part's pictures: no bad block, both parity fields of the bitmap page are the parity of
  // 1024 bytes of 0xFF; bad 1021 and 1023, byte 255 is 0x33 in both copies.
  const Bytes ff = {0x4E, 0x58, 0x0C, 0x7D, 0x69, 0x8F, 0x04, 0x46, 0x3C, 0x7C, 0xC2,
                    0x8E, 0x2A, 0x3E, 0xE1, 0xBA, 0xEF, 0x92, 0xDD, 0xEC, 0xE5, 0x65,
                    0x8C, 0xC8, 0x8E, 0xF1, 0x65, 0xC0, 0x03, 0x33, 0xD9, 0x00};
  const Bytes& clean = dev[0].at({1023, 1});
  EXPECT_EQ(Bytes(clean.begin() + 1024, clean.begin() + 1056), ff);
  EXPECT_EQ(Bytes(clean.begin() + 2080, clean.end()), ff);
  EXPECT_EQ(dev[2].at({1022, 1})[255], 0x33);
  EXPECT_EQ(dev[2].at({1020, 1})[255], 0x33);
  const Bytes& head = dev[0].at({1022, 0});
  EXPECT_EQ(Bytes(head.begin(), head.begin() + 20),
            (Bytes{0x42, 0x42, 0x54, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
}

void ExpectReadBack(u32 id) {
  constexpr u32 kD = 64;
  const std::vector<Part> parts = {{0, kD - 1, 50}};
  SchemeHarness h(Geo(kD));
  h.host().set_param("bad block detection", 1);
  Create(h, id, parts);
  // Socket 0 from BBT0; socket 1 (block 63 bad) has BBT0 on 62, read in BBT1's place; socket 2's
  // BBT0 header is damaged, so BBT1 is decoded; socket 3's table marks the two top blocks,
  // whose flags stay clear.
  bbmtest::Devices dev;
  PutTables(dev[0], kD, {5}, 63, 62);
  PutTables(dev[1], kD, {6, 63}, 62, 61);
  PutTables(dev[2], kD, {9}, 63, 62);
  dev[2][{63, 0}][1] = 0x00;
  PutTables(dev[2], kD, {}, 60, 60);  // a stray table lower down is never read
  dev[2][{63, 1}] = Coded(Bitmap({40}));
  PutTables(dev[3], kD, {20, 62, 63}, 63, 62);
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), (SocketLists{{{5}, {6}, {9}, {20}}}));
  EXPECT_TRUE(h.host().socket_fails().empty());
  // The power-up takes them: logical 5 of socket 0 on block 6.
  h.scheme().NewDevicesNotify();
  ASSERT_FALSE(h.PowerUp(dev));
  EXPECT_TRUE(h.host().socket_fails().empty());
  EXPECT_EQ(h.Translation()[0][5], 6u);

  // A fresh socket beside re-programmed ones fails with code 0x4242.
  bbmtest::Devices mixed = dev;
  mixed[3].clear();
  h.scheme().NewDevicesNotify();
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(mixed);
  EXPECT_TRUE(h.BadBlockInfo().has_value());
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 8, 0x4242, 1}}));
  EXPECT_TRUE(h.host().log_contains("Fresh and Reprogram devices are mixed 3"));

  // No table anywhere: no answer and no status.
  h.host().clear_socket_fails();
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan({});
  EXPECT_FALSE(h.BadBlockInfo().has_value());
  EXPECT_TRUE(h.host().socket_fails().empty());

  // A bitmap longer than one sector is read where it was written, behind the first parity.
  SchemeHarness big(Geo(8192));
  big.host().set_param("bad block detection", 1);
  Create(big, id, {{0, 8191, 8000}});
  bbmtest::Devices one;
  for (u32 s = 0; s < 4; ++s) PutTables(one[s], 8192, {s, 4100 + s, 8000 + s}, 8191, 8190);
  big.scheme().BB_InitialHandleBBMark();
  big.TableScan(one);
  EXPECT_EQ(big.BadBlockInfo(),
            (SocketLists{{{0, 4100, 8000}, {1, 4101, 8001}, {2, 4102, 8002}, {3, 4103, 8003}}}));
}

void ExpectRefusals(u32 id, bool writes_tables) {
  const std::vector<Part> parts = {{0, 63, 50}};
  SchemeHarness small({.dev_blocks = 64, .img_blocks = 64});
  small.ExpectError([&] { small.Construct(id); }, 553, "Not supported NAND GEOMETRY ");

  // 8192 blocks fill the bitmap page; 8196 do not.
  SchemeHarness fits(Geo(8192));
  Create(fits, id, {{0, 8191, 100}});
  SchemeHarness large(Geo(8196));
  SetKeys(large, {{0, 8195, 100}});
  const std::string text =
      "Current only support BBT 1 page,Device block is 8196, page main area size is 2048\n";
  large.ExpectError([&] { large.Create(id); }, 553, text);
  EXPECT_TRUE(large.host().log_contains(text));

  SchemeHarness missing(Geo(64));
  SetKeys(missing, parts, 3);
  missing.ExpectError([&] { missing.Create(id); }, 553,
                      "Missing parameter: QMP Partition 3 Attribute");

  SchemeHarness end(Geo(64));
  SetKeys(end, {{0, 65, 10}});
  end.ExpectError([&] { end.Create(id); }, 553, "Partition End Address exceeds device size.");
  // End = D passes Initialize and is caught by the mapping.
  SchemeHarness at_end(Geo(64));
  Create(at_end, id, {{0, 64, 10}});
  at_end.ExpectError([&] { at_end.Scan(bbmtest::Same({})); }, 32,
                     "assert failed: endPart<m_dev_blocks");

  // Layouts that would leave a selected image block without a block of its own while every
  // socket passes: a Length above its window, windows sharing a block (in either order), a
  // window whose End lies below its Start.
  const struct {
    std::vector<Part> parts;
    std::string text;
  } kLayouts[] = {
      {{{0, 31, 40}}, "QMP Partition 1 Length exceeds the 32 blocks of its partition"},
      {{{0, 29, 26}, {25, 50, 20}},
       "QMP Partition 2 Start to QMP Partition 2 End overlaps QMP Partition 1 Start to QMP "
       "Partition 1 End"},
      {{{30, 50, 5}, {kNone, 0, 0}, {10, 30, 5}},
       "QMP Partition 3 Start to QMP Partition 3 End overlaps QMP Partition 1 Start to QMP "
       "Partition 1 End"},
      {{{0, 9, 5}, {20, 15, 2}}, "QMP Partition 2 End lies below QMP Partition 2 Start"},
  };
  for (const auto& c : kLayouts) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(Geo(64));
    SetKeys(h, c.parts);
    h.ExpectError([&] { h.Create(id); }, 553, c.text);
  }
  // Data reaching block D - 2 or D - 1: the forms that write tables put their table pages there
  // on every socket, so they refuse the layout; without tables the image's pages are kept.
  const struct {
    std::vector<Part> parts;
    std::string text;
  } kOnTables[] = {
      {{{0, 63, 64}},
       "QMP Partition 1 Length = 64 with QMP Partition 1 Start = 0 reaches block 62, which the "
       "bad block tables take"},
      {{{0, 63, 63}},
       "QMP Partition 1 Length = 63 with QMP Partition 1 Start = 0 reaches block 62, which the "
       "bad block tables take"},
      {{{0, 9, 5}, {kNone, 0, 0}, {63, 63, 1}},
       "QMP Partition 3 Length = 1 with QMP Partition 3 Start = 63 reaches block 62, which the "
       "bad block tables take"},
  };
  for (const auto& c : kOnTables) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(Geo(64));
    SetKeys(h, c.parts);
    if (writes_tables) {
      h.ExpectError([&] { h.Create(id); }, 553, c.text);
      continue;
    }
    h.Create(id);
    ASSERT_FALSE(h.Scan(bbmtest::Same({})));
    const bbmtest::Devices dev = h.Program();
    for (u32 s = 0; s < 4; ++s) {
      for (u32 b = 62; b < 64; ++b) {
        if (!h.host().BlockSelected(1, b)) continue;
        EXPECT_EQ(dev[s].at({b, 0}), h.ImagePage(b, 0)) << b;
      }
    }
  }
  // Windows in descending order, with an unused entry between them and adjacent ones filled to
  // their End still pass, every image block of their data on a block of its own.
  const std::vector<Part> kept = {{30, 40, 10}, {kNone, 0, 0}, {0, 9, 9}, {10, 29, 20}};
  const SocketLists kept_bad = bbmtest::Same({5, 35});
  SchemeHarness ok(Geo(64));
  Create(ok, id, kept);
  ok.ExpectLayout({kept_bad, Maps(64, kept, kept_bad)});
  EXPECT_TRUE(ok.host().socket_fails().empty());

  SchemeHarness ws(Geo(64));
  ws.host().set_work_space_size(33791);
  SetKeys(ws, parts);
  ws.ExpectError([&] { ws.Create(id); }, 545, "Work Space not large enough, check Database !!!");

  // The page code needs a whole 2112-byte page; without a table any spare area does.
  bbmtest::Geometry short_spare = Geo(64);
  short_spare.spare_words = 32;
  SchemeHarness spare(short_spare);
  SetKeys(spare, parts);
  if (writes_tables) {
    spare.ExpectError([&] { spare.Create(id); }, 553, "Not supported NAND GEOMETRY ");
  } else {
    spare.Create(id);
  }

  // A partition whose data would take a table block's place: the socket fails where the table
  // is written (block 5 bad, logical 61 would land on block 62, BBT1's).
  SchemeHarness meet(Geo(64));
  Create(meet, id, {{0, 63, 62}});
  EXPECT_FALSE(meet.Scan({{{5}, {}, {}, {}}}));
  if (writes_tables) {
    EXPECT_EQ(meet.host().socket_fails(),
              (std::vector<SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 1, 0, 1}}));
    EXPECT_TRUE(meet.host().log_contains("The BBT blocks of SKT4 meet its data blocks"));
  } else {
    EXPECT_TRUE(meet.host().socket_fails().empty());
    meet.Program();
  }
}

}  // namespace sgv2cases
