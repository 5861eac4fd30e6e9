// Shared by the tests of the "Generic MPF NFC BBT ECC" flash-table schemes (Xilinx, MPC8313,
// BCH24_45): the parameters, the maps and selection the family gives, its read-back answers and
// refused settings, checked on each scheme's own geometry; each scheme's test adds its page.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "flash_bbt_cases.h"
#include "support/bbm/scheme_harness.h"

namespace bbtecc {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using flashbbt::Bytes;
using imxcases::kNone;
using imxcases::Part;

constexpr u32 kD = 128;
// Data partitions 0-99 and 100-123, the table area 124-127 with both copies selected.
inline const std::vector<Part> kParts = {{0, 99, 90}, {100, 123, 20}, {124, 127, 2}};

inline BadBlockMgr& Create(SchemeHarness& h, u32 id, u32 bbt = 0,
                           const std::vector<Part>& parts = kParts) {
  imxcases::SetParts(h, parts);
  h.host().set_param("BBT Enabled", bbt);
  return h.Create(id);
}

// The maps of the table area, the selection with "BBT Enabled" 0 and 1, and the table scan's
// answers.
inline void ExpectFamilyLayout(u32 id, const bbmtest::Geometry& geo) {
  const std::vector<u32> below = imxcases::WalkedMap(kD, {kParts[0], kParts[1]}, {});
  const struct {
    std::vector<u32> bad;
    u32 main, mirror;
    bool fails;
  } kCases[] = {
      {{}, 127, 126, false},
      {{127}, 126, 125, false},
      // The main copy stays; the mirror goes below it.
      {{126}, 127, 125, false},
      {{126, 127}, 125, 124, false},
      // Three bad: no good block is left for the mirror in the area.
      {{125, 126, 127}, 124, 126, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bad));
    SchemeHarness h(geo);
    Create(h, id);
    SocketLists bad, map;
    for (u32 s = 0; s < 4; ++s) map[s] = below;
    bad[1] = c.bad;
    map[1][127] = c.main;
    map[1][126] = c.mirror;
    flashbbt::Unplace(map[1], c.bad, 124, 127, {127, 126});
    h.ExpectLayout({bad, map});
    EXPECT_EQ(h.host().log_contains(
                  "Mapped socket: 3  BB/PP-table blocks to: " + std::to_string(c.main) + " "),
              c.main != 127);
    EXPECT_EQ(h.host().log_contains("Too many bad (3) blocks in partition 2 on DUT3"), c.fails);
    // Where each bad block's own image block went; "Not used" when it stayed there.
    for (u32 b : c.bad) {
      const u32 to = map[1][b];
      EXPECT_TRUE(h.host().log_contains(
          "SKT:3, Blocks mapped " + std::to_string(b) + " --> " +
          (to == b ? std::string("Not used") : std::to_string(static_cast<int>(to)))))
          << b;
    }
  }
  // A table area of one selected block: only the main copy moves.
  {
    SchemeHarness h(geo);
    Create(h, id, 0, {{0, 99, 90}, {100, 127, 1}});
    SocketLists bad, map;
    for (u32 s = 0; s < 4; ++s) map[s] = imxcases::WalkedMap(kD, {{0, 99, 90}}, {});
    bad[0] = {126, 127};
    map[0][127] = 125;
    map[0][125] = kNone;  // a table copy lies on its block
    h.ExpectLayout({bad, map});
    EXPECT_EQ(h.BlockSelectLog()[kD + 90], "1:127:1");
    EXPECT_EQ(h.BlockSelectLog()[kD + 91], "done");
  }
  // A table area of three selected blocks: block 125 carries image data in its own place. Where
  // a bad block or a table copy takes that place, its data would go nowhere: that socket fails,
  // the others pass.
  {
    const struct {
      std::vector<u32> bad;
      bool fails;
    } kData[] = {{{}, false}, {{124}, false}, {{125}, true}, {{126}, true}, {{127}, true}};
    for (const auto& c : kData) {
      SCOPED_TRACE("three selected: " + testing::PrintToString(c.bad));
      SchemeHarness h(geo);
      Create(h, id, 0, {{0, 99, 90}, {100, 123, 20}, {124, 127, 3}});
      ASSERT_FALSE(h.Scan({{{}, c.bad, {}, {}}}));
      std::vector<host::SocketFailRecord> want;
      if (c.fails) want.push_back({AlgorithmTypes::DEV_OP_MISC, 1u << 1, 0, 1});
      EXPECT_EQ(h.host().socket_fails(), want);
      EXPECT_EQ(h.host().log_contains("Image block 125 of DUT3 has no block: its place in the "
                                      "table area is bad or holds a table"),
                c.fails);
      EXPECT_EQ(h.Translation()[1][125], c.fails ? kNone : 125u);
    }
  }
  // An area whose End is not above its Start fails every socket, whatever its bad blocks.
  {
    SchemeHarness h(geo);
    Create(h, id, 0, {{0, 99, 90}, {127, 127, 1}});
    ASSERT_FALSE(h.Scan({}));
    EXPECT_EQ(h.host().socket_fails().size(), 4u);
    EXPECT_EQ(h.host().socket_fails()[0],
              (host::SocketFailRecord{AlgorithmTypes::DEV_OP_MISC, 1, 0, 0x4444}));
  }
  // A table area whose End is all ones (no checks) names only the device's blocks among its
  // Length blocks counted down from End: 127 down to 2^32 - 1 - (Length - 1) = 16.
  {
    SchemeHarness h(geo);
    Create(h, id, 0, {{0, 99, 90}, {100, kNone, 0xFFFFFFF0u}});
    const auto& log = h.BlockSelectLog();
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"1:17:1", "1:16:1", "done"}));
    EXPECT_EQ(log.size(), kD + 90 + (kD - 16) + 1);
  }
  // The selection: with 0 the table area from its End down, with 1 the last entry from its
  // Start like the others.
  for (u32 bbt : {0u, 1u}) {
    SCOPED_TRACE(bbt);
    SchemeHarness h(geo);
    Create(h, id, bbt);
    std::vector<std::string> want;
    for (u32 b = 0; b < kD; ++b) want.push_back("1:" + std::to_string(b) + ":0");
    for (u32 b = 0; b < 90; ++b) want.push_back("1:" + std::to_string(b) + ":1");
    for (u32 b = 100; b < 120; ++b) want.push_back("1:" + std::to_string(b) + ":1");
    if (bbt == 0)
      want.insert(want.end(), {"1:127:1", "1:126:1"});
    else
      want.insert(want.end(), {"1:124:1", "1:125:1"});
    want.push_back("done");
    EXPECT_EQ(h.BlockSelectLog(), want);
    if (bbt == 1) {
      SocketLists bad, map;
      bad[2] = {125};
      for (u32 s = 0; s < 4; ++s)
        map[s] = imxcases::WalkedMap(kD, kParts, s == 2 ? bad[2] : std::vector<u32>{});
      h.ExpectLayout({bad, map});
      // The table blocks carry the image.
      u8* data[4] = {};
      BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::per_socket;
      ImagePageInfo info = h.Window();
      h.scheme().PageDataGet(kD - 1, 0, mode, data, info);
      EXPECT_EQ(mode, BadBlockMgr::common);
      EXPECT_EQ(Bytes(data[0], data[0] + geo.page_bytes()), h.ImagePage(kD - 1, 0));
    }
  }
  // The table scan reads one page and hands nothing over.
  SchemeHarness h(geo);
  h.host().set_param("bad block detection", 2);
  BadBlockMgr& m = Create(h, id);
  int block = 0, page = 9;
  EXPECT_EQ(m.BB_TableQueryPage(3, block, page), 1);
  EXPECT_EQ(block, 127);
  EXPECT_EQ(page, 0);
  EXPECT_EQ(m.BB_TableQueryPage(4, block, page), 0);
  EXPECT_EQ(h.TableScan({}).size(), 1u);
  EXPECT_FALSE(h.BadBlockInfo());
  u32 phys[4];
  EXPECT_EQ(m.GetPreProgBlock(0, phys), 127u);
  EXPECT_TRUE(h.host().log_contains("PreProgram (BB-table) Block # 127 "));
}

// Socket s's table pages as programmed on a device with `bad` (mode per_socket), pages 1 and
// up of the table blocks the image's, and an inactive socket's page the image's.
inline void ExpectPages(u32 id, const bbmtest::Geometry& geo,
                        const std::function<Bytes(bool mirror, const std::vector<u32>&)>& want) {
  SchemeHarness h(geo);
  h.host().set_param("Debug Messages in Eventlog", 2);
  Create(h, id);
  const SocketLists bad = {{{}, {3}, {127}, {5, 101, 126}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const u32 main = h.Translation()[s][127], mirror = h.Translation()[s][126];
    EXPECT_EQ(dev[s].at({main, 0}), want(false, bad[s]));
    EXPECT_EQ(dev[s].at({mirror, 0}), want(true, bad[s]));
    EXPECT_EQ(dev[s].at({main, 1}), h.ImagePage(127, 1));
  }
  EXPECT_TRUE(h.host().log_contains("Dut: 3 Tbl:1: Adding B.Blk#    3 loc:   0 dat:3f  3"));
  h.SetActiveSockets(0xE);
  u8* data[4] = {};
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  ImagePageInfo info = h.Window();
  h.scheme().PageDataGet(kD - 1, 0, mode, data, info);
  EXPECT_EQ(Bytes(data[0], data[0] + geo.page_bytes()), h.ImagePage(kD - 1, 0));
  EXPECT_EQ(Bytes(data[1], data[1] + geo.page_bytes()), want(false, {3}));
}

// The settings and geometries the family refuses.
inline void ExpectRefused(u32 id, const bbmtest::Geometry& geo, const bbmtest::Geometry& other,
                          u32 maxBlocks) {
  SchemeHarness missing(geo);
  imxcases::SetParts(missing, kParts);
  missing.ExpectError([&] { missing.Create(id); }, 553, "Missing parameter: BBT Enabled");
  SchemeHarness two(geo);
  two.ExpectError([&] { Create(two, id, 2); }, 553, "BBT Enabled = 2 must be 0 or 1");
  SchemeHarness overlap(geo);
  overlap.ExpectError(
      [&] {
        Create(overlap, id, 0, {{0, 99, 10}, {99, 127, 2}});
      },
      553, "Partition overlap.");
  // The copies are image blocks D - 1 and D - 2, selected only from the table area's End down,
  // its Length blocks: an area ending lower, or of Length 0, would leave every socket without a
  // table. As a plain last partition ("BBT Enabled" 1) the lower one passes.
  const std::vector<Part> low = {{0, 99, 90}, {100, 123, 20}, {124, kD - 2, 2}};
  SchemeHarness below(geo);
  below.ExpectError(
      [&] { Create(below, id, 0, low); }, 553,
      "QMP Partition 3 End = 126 lies below block 127, where the bad block tables go");
  SchemeHarness plain(geo);
  Create(plain, id, 1, low);
  SchemeHarness none(geo);
  none.ExpectError(
      [&] {
        Create(none, id, 0, {{0, 99, 90}, {100, 123, 20}, {124, kD - 1, 0}});
      },
      553, "QMP Partition 3 Length = 0 selects no block for the bad block tables");
  SchemeHarness page(other);
  page.ExpectError([&] { Create(page, id); }, 553, "Page Size is not supported");
  // With the table left to the device, any page will do.
  SchemeHarness free(other);
  Create(free, id, 1);
  bbmtest::Geometry big = geo;
  big.dev_blocks = big.img_blocks = maxBlocks + 4;
  big.pages_per_block = 1;
  SchemeHarness huge(big);
  huge.ExpectError(
      [&] {
        Create(huge, id, 0, {{0, maxBlocks - 1, 10}, {maxBlocks, maxBlocks + 3, 2}});
      },
      553,
      "The bad block table holds " + std::to_string(maxBlocks) + " blocks; the device has " +
          std::to_string(maxBlocks + 4));
}

}  // namespace bbtecc
