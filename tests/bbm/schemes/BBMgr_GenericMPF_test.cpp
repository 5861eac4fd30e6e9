// The generic multiple-partition scheme: data-block selection, per-socket window maps, the
// short window report, the mark record and the parameter checks.
#include "bbm/schemes/BBMgr_GenericMPF.h"

#include <gtest/gtest.h>

#include <regex>

#include "partition_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using partcases::kNone;
using partcases::Part;

constexpr u32 kGmpf = 116;
const Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .max_bad = 8};
// Windows of 19, 20 and 19 blocks with 4, 4 and 9 blocks to spare, given out of block order.
const std::vector<Part> kParts = {{2, 20, 15}, {45, 63, 10}, {21, 40, 16}};

// Pins the order of the selection calls as well as their result. The log follows the parameter
// order of the partitions, so blocks 45 to 54 are set before 21 to 36, while the final selection
// is compared in block order.
TEST(GenericMpfScheme, SelectsExactlyThePartitionsData) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kParts, 16);
  h.Create(kGmpf);
  std::vector<std::string> want;
  // Every block is cleared before the first one is set, so no selection from before Create can
  // survive outside the partitions.
  for (u32 b = 0; b < 64; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  for (const Part& p : kParts)
    for (u32 b = p.start; b < p.start + p.length; ++b)
      want.push_back("1:" + std::to_string(b) + ":1");
  want.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), want);
  std::vector<u32> data = partcases::Range(2, 16);
  for (u32 b : partcases::Range(21, 36)) data.push_back(b);
  for (u32 b : partcases::Range(45, 54)) data.push_back(b);
  EXPECT_EQ(partcases::Selected(h, 64), data);
  // The build stamp, in the compiler's date and time forms.
  ASSERT_GE(h.host().log().size(), 2u);
  // The day may start with a blank because __DATE__ pads days below 10 with a space.
  EXPECT_TRUE(std::regex_match(
      h.host().log()[1],
      std::regex("Generic Multiple Partition was built on [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} "
                 "[0-9]{2}:[0-9]{2}:[0-9]{2}")))
      << h.host().log()[1];
}

TEST(GenericMpfScheme, EachWindowSkipsOnlyItsOwnBadBlocks) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kParts, 16);
  h.Create(kGmpf);
  // Blocks 1, 41 to 44 lie outside every window and must shift nothing. Bad blocks 3, 5, 7 and 9
  // use up all four spares of window 2-20, so its fifteenth data block lands on 20, the last one.
  // Bad blocks 17 to 20 lie behind the data and move nothing.
  const std::vector<bbmtest::SocketLists> cases = {
      {},
      {{{2}, {21, 22}, {1, 30, 44}, {3, 5, 7, 9}}},
      {{{41, 42, 43}, {17, 18, 19, 20}, {46, 48, 50, 52, 54, 56, 58, 60}, {}}},
  };
  // One scheme runs all the cases in turn, so each scan has to rebuild the maps without leftovers
  // from the previous one.
  for (const auto& bad : cases) h.ExpectLayout({bad, partcases::ExpectedMaps(64, kParts, bad)});
  EXPECT_TRUE(h.host().socket_fails().empty());
  // On socket 1 the window 21-40 loses its first two blocks, so image blocks 21 to 36 go to 23 to
  // 38 and block 39 stays unwritten. Socket 0 shifts only window 2-20, by one.
  ASSERT_FALSE(h.Scan({{{2}, {21, 22}, {}, {}}}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({3, 0}), h.ImagePage(2, 0));
  EXPECT_EQ(dev[1].at({23, 1}), h.ImagePage(21, 1));
  EXPECT_EQ(dev[1].at({38, 3}), h.ImagePage(36, 3));
  EXPECT_EQ(dev[1].count({39, 0}), 0u);
}

TEST(GenericMpfScheme, AWindowShortOfGoodBlocksFailsItsSocket) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kParts, 16);
  h.Create(kGmpf);
  // Partition 3 (index 2) has 4 blocks to spare: a fifth bad block fails socket 1.
  const bbmtest::SocketLists bad = {{{22, 24, 26, 28}, {21, 22, 23, 24, 40}, {}, {}}};
  // Socket 0 still passes: four bad blocks leave 16 good ones for 16 data blocks. Socket 1 has 15.
  // Scan returns false even so, because the host's answer to the failed socket lets the run go on.
  EXPECT_FALSE(h.Scan(bad));
  // DUT numbers run opposite to socket indexes: socket 1 is DUT3 in the text and bit 0x2 in the
  // fail record.
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 2 on DUT3 \n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  EXPECT_EQ(h.Translation(), partcases::ExpectedMaps(64, kParts, bad));
  EXPECT_EQ(h.as<BBMgr_GenericMPF>().m_block_map_p.bad(1, 2), 5u);
  // With the host answering false to a socket failure, the same bad blocks make Scan return true,
  // which ends the run.
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan(bad));
}

// Create accepts 20 data blocks in the 19-block window 2-20, since they still end inside the
// device. The shortage shows only at Scan, on all four sockets and without a single bad block.
TEST(GenericMpfScheme, ALengthAboveItsWindowFailsEverySocket) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, {{2, 20, 20}}, 16);
  h.Create(kGmpf);
  EXPECT_FALSE(h.Scan({}));
  EXPECT_EQ(h.host().socket_fails().size(), 4u);
  for (u32 s = 1; s <= 4; ++s)
    EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 0 on DUT" +
                                      std::to_string(s) + " \n"));
}

TEST(GenericMpfScheme, MarkRecordForSmallPages) {
  struct Case {
    u32 main_words;
    u8 bus;
    bool has;
    std::vector<u16> record;
  };
  // The record depends on the bus width, not the page size. On an 8-bit bus 512 main words is the
  // last size that reports a special mark, as 513 no longer does.
  for (const Case& c :
       {Case{512, 8, true, {3, 0, 0, 0, 0, 3, 15}}, Case{513, 8, false, {3, 0, 0, 0, 0, 3, 15}},
        Case{256, 16, true, {1, 0, 0, 0, 0, 1, 15}},
        Case{2048, 16, false, {1, 0, 0, 0, 0, 1, 15}}}) {
    SCOPED_TRACE(c.main_words);
    SchemeHarness h(
        {.dev_blocks = 16, .img_blocks = 16, .main_words = c.main_words, .bus_width = c.bus});
    partcases::SetParts(h, {}, 16);
    BadBlockMgr& x = h.Create(kGmpf);
    EXPECT_EQ(x.HasSpecialBBmark(), c.has);
    // The record is returned even where HasSpecialBBmark is false, so callers must ask that first
    // rather than test for null.
    const u16* got = x.GetSpecialBBmark();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::vector<u16>(got, got + 7), c.record);
  }
}

TEST(GenericMpfScheme, ParameterAndLayoutErrors) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    std::string text;
    u8 bus = 8;
  };
  // The limits are checked even for an unused partition, whose End of 65 is refused. In the
  // overlap case partition 3 shares only block 20 with partition 1, which is not its neighbour in
  // the list, so comparing adjacent entries would not find it.
  const std::vector<Case> cases = {
      {"unused, end past the device",
       {{2, 20, 15}, {kNone, 65, 0}},
       "Partition End Address exceeds device size."},
      {"start past the device", {{65, 0xFFFFFFFF, 0}}, "Partition Start Address is invalid value."},
      {"start negative",
       {{0x80000000u, 0xFFFFFFFF, 0}},
       "Partition Start Address is invalid value."},
      {"data past the device", {{60, 63, 5}}, "Partition Length is invalid value."},
      {"inverted", {{20, 2, 0}}, "QMP Partition 1 End lies below QMP Partition 1 Start"},
      {"overlap",
       {{2, 20, 5}, {30, 40, 5}, {20, 25, 2}},
       "QMP Partition 3 Start to QMP Partition 3 End overlaps QMP Partition 1 Start to QMP "
       "Partition 1 End"},
      {"bus width", {{2, 20, 15}}, "device data width specified niether 16 nor 8!?", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .bus_width = c.bus});
    partcases::SetParts(h, c.parts, 16);
    h.ExpectError([&] { h.Create(kGmpf); }, 553, c.text);
  }
  // An unused partition's End of all ones passes.
  SchemeHarness h(kGeo);
  partcases::SetParts(h, {{2, 20, 15}, {kNone, 0xFFFFFFFF, 0}}, 16);
  h.Create(kGmpf);
}

// An End of 64 equals the device size and passes Create, where 65 is refused. It is stopped only
// when Scan builds the maps, with error 32 instead of the 553 of the parameter checks.
TEST(GenericMpfScheme, AnEndOnTheDeviceEndStopsTheMaps) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, {{2, 20, 15}, {21, 64, 16}}, 16);
  h.Create(kGmpf);
  h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

}  // namespace
