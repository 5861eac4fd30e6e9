// The XOR-remapped sixteen-partition scheme: the remapping by device size, the partitions'
// walks in the remapped space and their device blocks, the short-window report on remapped
// counts, and the geometries and partitions the remapping cannot hold.
#include "bbm/schemes/BBMgr_BH200_Broadcom.h"

#include <gtest/gtest.h>

#include <set>

#include "partition_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using partcases::kNone;
using partcases::Part;

constexpr u32 kXor = 86;
// 1024 blocks of 64 pages of 2048 bytes: 128 MiB of data. Only the first image blocks are
// given as image (the partitions' data the tests program).
const Geometry k128{.dev_blocks = 1024,
                    .img_blocks = 40,
                    .pages_per_block = 64,
                    .max_bad = 24,
                    .main_words = 2048,
                    .spare_words = 64};
const Geometry k256{.dev_blocks = 2048,
                    .img_blocks = 40,
                    .pages_per_block = 64,
                    .max_bad = 24,
                    .main_words = 2048,
                    .spare_words = 64};

// The remapping written out: remapped block m is device block ((m B + O) XOR 0x1FC00000) / B.
u32 DeviceOf(u32 m, u32 block_bytes, u32 offset) {
  return ((m * block_bytes + offset) ^ 0x1FC00000u) / block_bytes;
}

// Each socket's map over `dev` image blocks: the window walk over the remapped numbers of the
// socket's bad blocks, each result taken back to its device block.
bbmtest::SocketLists ExpectedMaps(u32 dev, const std::vector<Part>& parts,
                                  const bbmtest::SocketLists& bad, u32 block_bytes, u32 offset) {
  bbmtest::SocketLists maps;
  for (u32 s = 0; s < 4; ++s) {
    std::set<u32> remapped;
    for (u32 b : bad[s])
      for (u32 m = 0; m < dev; ++m)
        if (DeviceOf(m, block_bytes, offset) == b) remapped.insert(m);
    maps[s].assign(dev, kNone);
    for (const Part& p : parts) {
      u32 m = p.start;
      for (u32 l = p.start; l <= p.end; ++l) {
        while (remapped.count(m)) ++m;
        maps[s][l] = m < dev ? DeviceOf(m, block_bytes, offset) : kNone;
        ++m;
      }
    }
  }
  return maps;
}

TEST(BH200BroadcomScheme, StartOffsetAndRemappingByDeviceSize) {
  {
    SchemeHarness h(k128);
    partcases::SetParts(h, {{0, 99, 36}}, 16);
    auto& x = static_cast<BBMgr_BH200_Broadcom&>(h.Create(kXor));
    EXPECT_EQ(x.m_dwStartOffset, 0x18000000u);
    const std::pair<u32, u32> pairs[] = {{0, 992}, {31, 1023}, {32, 960}, {64, 928}, {1023, 31}};
    for (auto [m, d] : pairs) {
      EXPECT_EQ(x.ToDevice(m), d) << m;
      EXPECT_EQ(x.ToRemapped(d), m) << d;
    }
    EXPECT_FALSE(h.SpecialMarks().has_value());
  }
  SchemeHarness h(k256);
  partcases::SetParts(h, {{0, 99, 36}}, 16);
  auto& x = static_cast<BBMgr_BH200_Broadcom&>(h.Create(kXor));
  EXPECT_EQ(x.m_dwStartOffset, 0x10000000u);
  EXPECT_EQ(x.ToDevice(0), 2016u);
  EXPECT_EQ(x.ToDevice(2047), 31u);
}

TEST(BH200BroadcomScheme, PartitionsWalkTheRemappedSpace) {
  SchemeHarness h(k128);
  // Partition 1 holds no data (the image given ends at block 40): its window is walked all the
  // same.
  const std::vector<Part> parts = {{0, 99, 36}, {100, 1023, 0}};
  partcases::SetParts(h, parts, 16);
  h.Create(kXor);
  {
    ASSERT_FALSE(h.Scan({}));
    const auto map = h.Translation();
    EXPECT_EQ(map[0][0], 992u);
    EXPECT_EQ(map[0][31], 1023u);
    EXPECT_EQ(map[0][32], 960u);
    EXPECT_EQ(map[0][63], 991u);
    EXPECT_EQ(map[0][96], 896u);
    EXPECT_EQ(map[0][99], 899u);
  }
  // Device block 993 is remapped block 1: image 0 to 992, 1 to 994, 30 to 1023, 31 to 960.
  ASSERT_FALSE(h.Scan({{{993}, {}, {}, {}}}));
  auto map = h.Translation();
  EXPECT_EQ(map[0][0], 992u);
  EXPECT_EQ(map[0][1], 994u);
  EXPECT_EQ(map[0][30], 1023u);
  EXPECT_EQ(map[0][31], 960u);
  EXPECT_EQ(map[1][1], 993u);

  // Every socket against the rule, and the data of partition 0 programmed where the maps say
  // (the harness's strict checks: no page twice, none into a bad block).
  const bbmtest::SocketLists cases[] = {
      {{{993, 1023}, {960, 961, 31}, {3, 4, 5, 900}, {991, 992}}},
  };
  for (const auto& bad : cases)
    h.ExpectLayout({bad, ExpectedMaps(1024, parts, bad, 0x20000, 0x18000000)});
  ASSERT_FALSE(h.Scan(cases[0]));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({994, 5}), h.ImagePage(1, 5));
  EXPECT_EQ(dev[3].at({993, 0}), h.ImagePage(0, 0));  // 992 is remapped block 0
  EXPECT_TRUE(h.host().socket_fails().empty());
}

// The remapped lists hold the socket's listed bad blocks whatever the allowance: one that would
// wrap the list size (0xFFFFFFFF) or ask for more than 32 bits of bytes (0x20000000) still has
// image block 1 skip device block 993 (remapped 1).
TEST(BH200BroadcomScheme, AnyBadBlockAllowanceKeepsTheBadBlocks) {
  for (const u32 allowance : {0xFFFFFFFFu, 0x20000000u}) {
    SCOPED_TRACE(allowance);
    Geometry g = k128;
    g.max_bad = allowance;
    SchemeHarness h(g);
    partcases::SetParts(h, {{0, 99, 36}}, 16);
    h.Create(kXor);
    ASSERT_FALSE(h.Scan({{{993}, {}, {}, {}}}));
    EXPECT_EQ(h.Translation()[0][1], 994u);
    h.Program();  // strict: nothing into the bad block
  }
}

TEST(BH200BroadcomScheme, ShortWindowsCountRemappedBadBlocks) {
  SchemeHarness h(k128);
  // Partition 0 (remapped 0-9, device 992-1001) has one block to spare; partition 1 (remapped
  // 10-19, device 1002-1011) two.
  const std::vector<Part> parts = {{0, 9, 9}, {10, 19, 8}};
  partcases::SetParts(h, parts, 16);
  h.Create(kXor);
  // Socket 2: blocks 993 and 995 lie in partition 0; device block 5 (remapped 997) in none.
  const bbmtest::SocketLists bad = {{{5, 500}, {}, {993, 995}, {}}};
  EXPECT_FALSE(h.Scan(bad));
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 0 on DUT2 \n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  const auto& x = h.as<BBMgr_BH200_Broadcom>();
  EXPECT_EQ(x.m_block_map_p.bad(2, 0), 2u);
  EXPECT_EQ(x.m_block_map_p.bad(0, 0), 0u);
  EXPECT_EQ(x.m_block_map_p.bad(0, 1), 0u);
  EXPECT_EQ(h.Translation(), ExpectedMaps(1024, parts, bad, 0x20000, 0x18000000));
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan(bad));
}

TEST(BH200BroadcomScheme, WhatTheRemappingCannotHoldIsRefused) {
  {
    // 64 blocks of 2 KiB: the remapped numbers of its blocks lie far past the device.
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64});
    partcases::SetParts(h, {{0, 63, 50}}, 16);
    h.ExpectError([&] { h.Create(kXor); }, 553,
                  "The XOR remapping does not map the 64 blocks of 2048 data bytes of the device "
                  "onto themselves");
  }
  {
    SchemeHarness h(k128);
    partcases::SetParts(h, {{0, 99, 36}, {5000, 0xFFFFFFFFu, 1}}, 16);
    h.ExpectError([&] { h.Create(kXor); }, 553,
                  "QMP Partition 2 Start = 5000 starts at or above byte 0x20000000 of the "
                  "remapped space");
  }
  {
    SchemeHarness h(k128);
    partcases::SetParts(h, {{0, 99, 100}, {90, 199, 5}}, 16);
    h.ExpectError([&] { h.Create(kXor); }, 553,
                  "QMP Partition 2 Start does not lie above QMP Partition 1 End");
  }
  SchemeHarness h(k128);
  partcases::SetParts(h, {{0, 99, 36}, {100, 1024, 5}}, 16);
  h.Create(kXor);
  h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

}  // namespace
