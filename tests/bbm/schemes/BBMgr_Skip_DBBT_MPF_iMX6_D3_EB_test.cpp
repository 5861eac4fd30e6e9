// The D3 scheme with flagged gaps, error-bit limits and a strict partition 0: the blocks outside
// the partitions' data deselected in their order, the limits per block, the partition-0 check,
// and the attributes required after everything inherited (errors naming this scheme's file).
#include "bbm/schemes/BBMgr_Skip_DBBT_MPF_iMX6_D3_EB.h"

#include <gtest/gtest.h>

#include "imx_cases.h"

namespace {

using bbmtest::SchemeHarness;
using imxdbbt::kGeo;
using imxdbbt::kKeptInPlace;
using imxdbbt::Part;

constexpr u32 kId = 0x161;

BadBlockMgr& Made(SchemeHarness& h, const std::vector<Part>& parts) {
  imxdbbt::SetParts(h, parts, true);
  return h.Create(kId);
}

// The selection the gap rule sends: per index from 15 down, the deselected blocks highest
// first, then the commit.
std::vector<std::string> GapLog(const std::vector<std::vector<std::pair<u32, u32>>>& ranges) {
  std::vector<std::string> log;
  for (u32 n = 16; n-- > 0;) {
    for (const auto& [from, to] : ranges[n])  // blocks to .. from, descending
      for (u32 b = to + 1; b-- > from;) log.push_back("1:" + std::to_string(b) + ":0");
    log.push_back("done");
  }
  return log;
}

TEST(SkipDbbtMpfImx6D3Eb, BlocksOutsideThePartitionsDataAreDeselected) {
  {  // Partitions 4..99 (50 blocks of data) and 100..199 (100) on 1024 blocks.
    bbmtest::Geometry g = kGeo;
    g.dev_blocks = g.img_blocks = 1024;
    SchemeHarness h(g);
    Made(h, {{4, 99, 50}, {100, 199, 100}});
    std::vector<std::vector<std::pair<u32, u32>>> ranges(16);
    ranges[2] = {{200, 1023}};
    ranges[1] = {{54, 99}};
    ranges[0] = {{0, 3}};
    std::vector<std::string> log = h.BlockSelectLog();
    // The inherited Initialize commits once before the gap rule runs.
    ASSERT_FALSE(log.empty());
    const auto first = std::find(log.begin(), log.end(), "done");
    ASSERT_NE(first, log.end());
    log.erase(log.begin(), first + 1);
    EXPECT_EQ(log, GapLog(ranges));
    const auto& x = h.as<BBMgr_Skip_DBBT_MPF_iMX6_D3_EB>();
    EXPECT_EQ(x.m_part_gap_blocks[0], 4u);
    EXPECT_EQ(x.m_part_gap_blocks[1], 46u);
    EXPECT_EQ(x.m_part_gap_blocks[2], 824u);
  }
  // Sixteen partitions of 4 blocks, all data, the last ending at the device's end: nothing is
  // deselected, and each index is still committed.
  SchemeHarness h(kGeo);
  std::vector<Part> parts;
  for (u32 j = 0; j < 16; ++j) parts.push_back({4 * j, 4 * j + 3, 4});
  Made(h, parts);
  const std::vector<std::string>& log = h.BlockSelectLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "done"), 17);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l != "done"; }),
            0);
}

TEST(SkipDbbtMpfImx6D3Eb, ErrorBitsAllowedByThePartitionsAttribute) {
  SchemeHarness h(kGeo);
  imxdbbt::SetParts(h, {{0, 15, 16}, {16, 31, 14}, {40, 63, 20}}, true);
  h.host().set_param("QMP Partition 2 Attribute", 0x105);
  h.host().set_param("QMP Partition 3 Attribute", 0x0A);
  BadBlockMgr& x = h.Create(kId);
  struct Case {
    int block;
    u32 bits;
  };
  for (const Case& c :
       {Case{0, 0}, Case{16, 5}, Case{31, 5}, Case{35, 0}, Case{63, 10}, Case{64, 0}})
    EXPECT_EQ(x.ErrorBitsAllowedPerPage(c.block), c.bits) << c.block;
  EXPECT_EQ(x.ErrorBitsAllowedPerSector(16), 5u);
}

// More than one bad block in partition 0 fails the socket although good blocks remain; one is
// accepted.
TEST(SkipDbbtMpfImx6D3Eb, PartitionZeroHoldsAtMostOneBadBlock) {
  SchemeHarness h(kGeo);
  h.AllowBadTarget(kKeptInPlace);
  Made(h, {{2, 5, 4}, {6, 31, 20}, {32, 63, 28}});
  ASSERT_FALSE(h.Scan({{{3}, {3, 4}, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains(
      "Not\tenough good\tblocks in partition\t0 on DUT3, found bad blocks 2 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
}

// A bad block in the last partition whose data fill its window pushes its last block off the
// device: the socket that would lose that block's image data fails; erased there, it passes.
TEST(SkipDbbtMpfImx6D3Eb, ASocketLosingDataOffTheDeviceFails) {
  for (const bool erased : {false, true}) {
    SCOPED_TRACE(erased ? "the lost block erased" : "the lost block holds data");
    SchemeHarness h(kGeo);
    h.AllowBadTarget(kKeptInPlace);
    const u32 pb = kGeo.page_bytes();
    std::vector<u8>& img = h.image();  // the pattern image, read by the scheme after the scan
    if (erased) std::fill_n(img.begin() + static_cast<long>(63 * 8 * pb), 8 * pb, u8{0xFF});
    Made(h, {{2, 5, 3}, {6, 31, 20}, {40, 63, 24}});
    ASSERT_FALSE(h.Scan({{{5, 31, 32, 63}, {1, 10}, {3}, {}}}));
    const std::vector<host::SocketFailRecord> fails = {{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}};
    EXPECT_EQ(h.host().socket_fails(), erased ? std::vector<host::SocketFailRecord>{} : fails);
    EXPECT_EQ(h.host().log_contains("Not\tenough blocks in partition 2 on DUT4 \n"), !erased);
  }
}

TEST(SkipDbbtMpfImx6D3Eb, AttributesAreRequiredAfterTheInheritedSetUp) {
  SchemeHarness h(kGeo);
  imxdbbt::SetParts(h, {{0, 15, 16}, {16, 31, 14}, {32, 63, 28}}, true);
  h.host().clear_param("QMP Partition 7 Attribute");
  h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: QMP Partition 7 Attribute");
  // Everything inherited ran first: the maps exist; no gap was deselected.
  const std::vector<std::string>& log = h.BlockSelectLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "done"), 1);
  // An inherited check names this scheme's file too.
  SchemeHarness g(kGeo);
  imxdbbt::SetParts(g, {{0, 15, 16}, {16, 31, 14}, {20, 63, 28}}, true);
  g.ExpectError([&] { g.Create(kId); }, 553, "Partition\toverlap.");
}

}  // namespace
