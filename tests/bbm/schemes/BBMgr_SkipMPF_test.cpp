// "Skip with Partition style" (ID 66): windows given in pages, the tails and everything outside
// the windows deselected, per-socket window maps, the short window report, the mark list shaped
// by host parameters, and the parameter checks.
#include "bbm/schemes/BBMgr_SkipMPF.h"

#include <gtest/gtest.h>

#include "smp_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using smpcases::InBlocks;
using smpcases::Pages;

constexpr u32 kSmpf = 66;
constexpr u32 kPpb = 4;
// max_bad lies above the longest bad list used here, seven blocks on one socket, so a socket fails
// for a short window and not for exceeding its allowance.
const Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .pages_per_block = kPpb, .max_bad = 8};
// Blocks 2-20 with 15 blocks of data (Length 58 pages rounds up to 15), 24-40 with 10, 45-63
// with 16: 4, 7 and 3 blocks to spare.
const std::vector<Pages> kParts = {
    {8, 83, 58}, InBlocks(24, 40, 10, kPpb), InBlocks(45, 63, 16, kPpb)};

TEST(SkipMpfScheme, TailsThenEverythingOutsideTheWindowsOnce) {
  // The format's own case: 64 pages per block, 1024 blocks, partitions of pages 0-8191 (4000
  // pages: 62.5 blocks, 63) and 8192-65535 (64 pages: 1 block).
  {
    SchemeHarness h({.dev_blocks = 1024,
                     .img_blocks = 1024,
                     .pages_per_block = 64,
                     .max_bad = 20,
                     .main_words = 16,
                     .spare_words = 4});
    smpcases::SetSmp(h, {{0, 8191, 4000}, {8192, 65535, 64}});
    h.Create(kSmpf);
    // Page 8192 / 64 is block 128, the one block partition 2 keeps, so 129 to 1023 go first, from
    // the top down; partition 1 then gives up 63 to 127. The two windows cover the whole device,
    // so no entries for outside blocks follow.
    std::vector<std::string> want = partcases::DeselectedDown(1023, 129);
    for (const auto& t : partcases::DeselectedDown(127, 63)) want.push_back(t);
    want.push_back("done");
    EXPECT_EQ(h.BlockSelectLog(), want);
    const auto& parts = h.as<BBMgr_SkipMPF>().m_parts;
    EXPECT_EQ(parts[0].length, 63u);
    EXPECT_EQ(parts[1].start, 128u);
    EXPECT_EQ(parts[1].end, 1023u);
    EXPECT_EQ(parts[1].length, 1u);
  }
  {
    // Blocks below the first window, between the windows and behind the last one.
    SchemeHarness g(kGeo);
    smpcases::SetSmp(g, kParts);
    g.Create(kSmpf);
    // A window keeps Length blocks from its Start, here up to 2 + 15 - 1 = 16. The tails 17-20,
    // 34-40 and 61-63 and the gaps 0-1, 21-23 and 41-44 must all be out.
    std::vector<u32> data = partcases::Range(2, 16);
    for (u32 b : partcases::Range(24, 33)) data.push_back(b);
    for (u32 b : partcases::Range(45, 60)) data.push_back(b);
    EXPECT_EQ(partcases::Selected(g, 64), data);
    EXPECT_EQ(g.BlockSelectLog().back(), "done");
    EXPECT_EQ(std::count(g.BlockSelectLog().begin(), g.BlockSelectLog().end(), "done"), 1);
  }
  // No partition: every block deselected, every entry 0xFFFFFFFF.
  SchemeHarness none(kGeo);
  smpcases::SetSmp(none, {});
  none.Create(kSmpf);
  EXPECT_TRUE(partcases::Selected(none, 64).empty());
  // Scan returns true when the power-up is to stop, so false means it went on.
  ASSERT_FALSE(none.Scan({}));
  EXPECT_EQ(none.Translation(), bbmtest::Same(std::vector<u32>(64, partcases::kNone)));
}

TEST(SkipMpfScheme, EachWindowSkipsOnlyItsOwnBadBlocks) {
  SchemeHarness h(kGeo);
  smpcases::SetSmp(h, kParts);
  h.Create(kSmpf);
  const auto windows = smpcases::Blocks(kParts, kPpb);
  // Logical blocks count from their window's Start: with block 2 bad, 2 goes to 3 and 16 to 17,
  // while 24 and up stay put. In the last case socket 0 has 19 - 4 = 15 good blocks in the first
  // window, so logical 16 lands on 20, its very End; sockets 1 and 2 fill windows 2 and 3 the same
  // way.
  const std::vector<bbmtest::SocketLists> cases = {
      {},
      // A bad block at a Start, below the first window and between windows.
      {{{2}, {1, 21, 22}, {24, 41, 44}, {45, 46, 47}}},
      // Exactly as many bad blocks as a window spares.
      {{{3, 5, 7, 9}, {25, 27, 29, 31, 33, 35, 37}, {50, 60, 61}, {}}},
  };
  for (const auto& bad : cases)
    h.ExpectLayout({bad, partcases::ExpectedMaps(64, windows, bad), bbmtest::Layout::kTranslates});
  EXPECT_TRUE(h.host().socket_fails().empty());

  // The programmed data must follow the map: 15 blocks from 3 on end at 17, so 18 stays unwritten
  // although it lies in the window, and socket 1 keeps block 2 in place.
  ASSERT_FALSE(h.Scan({{{2}, {}, {}, {}}}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({3, 0}), h.ImagePage(2, 0));
  EXPECT_EQ(dev[0].at({17, 3}), h.ImagePage(16, 3));
  EXPECT_EQ(dev[0].count({18, 0}), 0u);
  EXPECT_EQ(dev[1].at({2, 0}), h.ImagePage(2, 0));
}

TEST(SkipMpfScheme, AWindowShortOfGoodBlocksFailsItsSocket) {
  SchemeHarness h(kGeo);
  smpcases::SetSmp(h, kParts);
  h.Create(kSmpf);
  // Partition 3 (index 2) spares 3 blocks: a fourth bad block fails socket 1 (DUT3).
  const bbmtest::SocketLists bad = {{{45, 50}, {46, 47, 48, 63}, {}, {}}};
  // Window 45-63 has 19 blocks, and four bad ones leave 15 for 16 blocks of data. Socket 0 loses
  // only two there and passes. The host's default answer lets the run go on, hence false.
  EXPECT_FALSE(h.Scan(bad));
  // The partition is printed as its index from 0, while the DUT number runs against the socket
  // index: index 1 of 4 is DUT3.
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 2 on DUT3 \n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  EXPECT_EQ(h.Translation(), partcases::ExpectedMaps(64, smpcases::Blocks(kParts, kPpb), bad));
  EXPECT_EQ(h.as<BBMgr_SkipMPF>().m_block_map_p.bad(1, 2), 4u);
  // The host's stop answer ends the power-up.
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan(bad));
}

TEST(SkipMpfScheme, MarkListByBusAndParameters) {
  struct Case {
    const char* what;
    u32 main_words;
    u8 bus;
    std::vector<std::pair<std::string, u32>> params;
    std::vector<std::pair<u32, u16>> set;  // entries other than 63 that are not 0
  };
  // Entry 0 is marked in every case. A main area of 512 bytes (512 words at 8 bits, 256 at 16)
  // adds entry 5, and the offset adds its entry only when the valid flag is 1. At 8 bits the code
  // is 3. At 16 bits one code serves all marked entries: masks 1 give 3, masks 2 give 5, and other
  // masks or a missing flag give 1.
  const std::vector<Case> cases = {
      {"8-bit, 2048-byte pages, valid at 2",
       2048,
       8,
       {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 2}},
       {{0, 3}, {2, 3}}},
      {"8-bit small page", 512, 8, {}, {{0, 3}, {5, 3}}},
      {"8-bit, offset without valid", 2048, 8, {{"Bad Block Marker Offset", 9}}, {{0, 3}}},
      {"16-bit, masks 1",
       256,
       16,
       {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 3}, {"Bad Block Mark Masks", 1}},
       {{0, 3}, {3, 3}, {5, 3}}},
      {"16-bit, masks 2",
       256,
       16,
       {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 3}, {"Bad Block Mark Masks", 2}},
       {{0, 5}, {3, 5}, {5, 5}}},
      {"16-bit, masks without valid", 1024, 16, {{"Bad Block Mark Masks", 2}}, {{0, 1}}},
      {"16-bit, other masks",
       1024,
       16,
       {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 62}, {"Bad Block Mark Masks", 7}},
       {{0, 1}, {62, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(
        {.dev_blocks = 16, .img_blocks = 16, .main_words = c.main_words, .bus_width = c.bus});
    smpcases::SetSmp(h, {});
    for (const auto& [name, v] : c.params) h.host().set_param(name, v);
    h.Create(kSmpf);
    std::vector<u16> want(64, 0);
    want[63] = 15;
    for (const auto& [pos, code] : c.set) want[pos] = code;
    const u16* got = h.scheme().GetSpecialBBmark();
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(h.scheme().HasSpecialBBmark());
    EXPECT_EQ(std::vector<u16>(got, got + 64), want);
  }
}

TEST(SkipMpfScheme, ParameterErrors) {
  struct Case {
    const char* what;
    std::vector<Pages> parts;
    std::string text;
    std::vector<std::pair<std::string, u32>> params = {};
    u8 bus = 8;
  };
  // Several rows sit close to a limit: 41 pages need 11 blocks where pages 0-39 give 10, and
  // offset 63 would land on the entry that closes the list. Windows must also ascend, so 20-30
  // before 10-19 is refused although the two share no block.
  const std::vector<Case> cases = {
      {"end past the device", {{0, 65 * kPpb, 4}}, "Partition End Address exceeds device size."},
      {"inverted", {{40, 7, 4}}, "SMP Partition 1 End lies below SMP Partition 1 Start"},
      {"length above the window",
       {{0, 39, 41}},
       "SMP Partition 1 Length exceeds the 10 blocks of its partition"},
      {"not ascending",
       {InBlocks(20, 30, 2, kPpb), InBlocks(10, 19, 2, kPpb)},
       "SMP Partition 2 Start does not lie above SMP Partition 1 End"},
      {"overlapping",
       {InBlocks(10, 20, 2, kPpb), InBlocks(20, 30, 2, kPpb)},
       "SMP Partition 2 Start does not lie above SMP Partition 1 End"},
      {"offset on the end code",
       {},
       "Bad Block Marker Offset gives entry 63, outside the special "
       "bad block mark list of 64 entries",
       {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 63}}},
      {"offset past the list",
       {},
       "Bad Block Marker Offset gives entry 64, outside the special "
       "bad block mark list of 64 entries",
       {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 64}}},
      {"bus width", {}, "device data width specified niether 16 nor 8!?", {}, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(
        {.dev_blocks = 64, .img_blocks = 64, .pages_per_block = kPpb, .bus_width = c.bus});
    smpcases::SetSmp(h, c.parts);
    for (const auto& [name, v] : c.params) h.host().set_param(name, v);
    h.ExpectError([&] { h.Create(kSmpf); }, 553, c.text);
  }
  {
    SchemeHarness h(kGeo);
    smpcases::SetSmp(h, {});
    // The count is checked before the partitions are read: none is defined here, yet the message
    // is about the number and not about a missing parameter.
    h.host().set_param("SMP Partition Number", 29);
    h.ExpectError([&] { h.Create(kSmpf); }, 553,
                  "SMP Partition Number = 29 exceeds the 28 partitions supported");
  }
  {
    SchemeHarness h(kGeo);
    smpcases::SetSmp(h, {kParts[0]});
    h.host().set_param("SMP Partition Number", 2);
    h.ExpectError([&] { h.Create(kSmpf); }, 553, "Missing parameter: SMP Partition 2 Start");
  }
  // An End in block m_dev_blocks passes the parameter check and stops the maps.
  SchemeHarness h(kGeo);
  // Page 256 / 4 is block 64, one past the last block 63. The stop comes only in Scan, because the
  // maps are built there and not in Create.
  smpcases::SetSmp(h, {{0, 64 * kPpb, 8}});
  h.Create(kSmpf);
  h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

}  // namespace
