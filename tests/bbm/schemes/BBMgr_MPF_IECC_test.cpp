// MPF IECC: the QMP partition keys and their checks, the selection of the partitions' data, the
// per-socket window maps (identity outside the partitions), the shortage report, the mark list,
// the on-chip ECC range, the table style and the logs.
#include "bbm/schemes/BBMgr_MPF_IECC.h"

#include <gtest/gtest.h>

#include <regex>

#include "qmp_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using qmpcases::kNone;
using qmpcases::Part;

constexpr u32 kId = 257;
const Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .max_bad = 8};
// Windows of 8, 15 and 32 blocks with 4, 5 and 12 blocks to spare; block 31 between them.
const std::vector<Part> kParts = {{8, 15, 4}, {16, 30, 10}, {32, 63, 20}};

TEST(MpfIeccScheme, TheLayoutPerSocket) {
  SchemeHarness h(kGeo);
  qmpcases::SetQmp(h, kParts);
  h.Create(kId);
  const std::vector<bbmtest::SocketLists> cases = {
      {},
      // Bad blocks 10, 11, 12 in a window starting at 8: logical 8 to 11 on 8, 9, 13, 14; bad
      // blocks 10 and 12: logical 10 on 11, 11 on 13; bad blocks below every window, between
      // windows and at the device end shift nothing outside their own window.
      {{{10, 11, 12}, {10, 12}, {1, 3, 31}, {60, 61, 62, 63}}},
      // Exactly the spare blocks of windows 1 and 2; the first blocks of window 3.
      {{{8, 9, 10, 11}, {16, 17, 18, 19, 20}, {32, 33}, {15, 16, 30, 32}}},
  };
  for (const auto& bad : cases) h.ExpectLayout({bad, qmpcases::IdentityMaps(64, kParts, bad)});
  for (const auto& f : h.host().socket_fails()) ADD_FAILURE() << "socket mask " << f.mask;

  // Socket 1: window 1's third data block behind the bad block 10, on block 11.
  ASSERT_FALSE(h.Scan({{{}, {10, 12}, {}, {}}}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[1].at({11, 0}), h.ImagePage(10, 0));
  EXPECT_EQ(dev[1].at({13, 3}), h.ImagePage(11, 3));
  EXPECT_EQ(dev[0].at({11, 0}), h.ImagePage(11, 0));
  EXPECT_EQ(dev[0].count({12, 0}), 0u);  // past window 1's data: not selected
  EXPECT_EQ(dev[0].count({31, 0}), 0u);  // between the windows
}

TEST(MpfIeccScheme, OnlyThePartitionsDataIsSelected) {
  SchemeHarness h(kGeo);
  qmpcases::SetQmp(h, kParts);
  h.Create(kId);
  const auto& log = h.BlockSelectLog();
  ASSERT_EQ(log.size(), 64u + 4 + 10 + 20 + 1);
  for (u32 b = 0; b < 64; ++b) EXPECT_EQ(log[b], "1:" + std::to_string(b) + ":0");
  EXPECT_EQ(log[64], "1:8:1");
  EXPECT_EQ(log.back(), "done");
  std::vector<u32> want = partcases::Range(8, 11);
  for (u32 b : partcases::Range(16, 25)) want.push_back(b);
  for (u32 b : partcases::Range(32, 51)) want.push_back(b);
  EXPECT_EQ(partcases::Selected(h, 64), want);
  EXPECT_EQ(h.as<BBMgr_MPF_IECC>().m_num_partitions, 3u);
}

TEST(MpfIeccScheme, NoEntryInUse) {
  SchemeHarness h(kGeo);
  qmpcases::SetQmp(h, {});
  h.Create(kId);
  EXPECT_EQ(h.as<BBMgr_MPF_IECC>().m_num_partitions, 0u);
  EXPECT_TRUE(partcases::Selected(h, 64).empty());
  ASSERT_FALSE(h.Scan({{{5}, {}, {}, {63}}}));
  EXPECT_EQ(h.Translation(), bbmtest::Same(partcases::Range(0, 63)));
}

TEST(MpfIeccScheme, TheKeyChecks) {
  for (const auto& c : qmpcases::AllChecksCases()) qmpcases::ExpectKeyCase(c, kId, kGeo);
}

TEST(MpfIeccScheme, AnEndOnTheDeviceEndStopsTheMaps) {
  SchemeHarness h(kGeo);
  qmpcases::SetQmp(h, {{2, 20, 15}, {21, 64, 16}});
  h.Create(kId);
  h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

TEST(MpfIeccScheme, AWindowShortOfGoodBlocksFailsItsSocket) {
  SchemeHarness h(kGeo);
  qmpcases::SetQmp(h, kParts);
  h.Create(kId);
  // Five bad blocks in window 2 (five to spare): no report; six: socket 2 fails, its maps are
  // built all the same.
  EXPECT_FALSE(h.Scan({{{}, {}, {16, 18, 20, 22, 24}, {}}}));
  EXPECT_TRUE(h.host().socket_fails().empty());
  const bbmtest::SocketLists bad = {{{}, {}, {16, 18, 20, 22, 24, 26}, {}}};
  h.host().clear_log();
  EXPECT_FALSE(h.Scan(bad));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  EXPECT_NE(std::find(h.host().log().begin(), h.host().log().end(),
                      "Not enough blocks in partition 1 on DUT2 \n"),
            h.host().log().end());
  EXPECT_EQ(h.Translation(), qmpcases::IdentityMaps(64, kParts, bad));
  EXPECT_EQ(h.as<BBMgr_MPF_IECC>().m_block_map_p.bad(2, 1), 6u);
  // The host's answer "stop" ends the power-up.
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan(bad));
}

TEST(MpfIeccScheme, TheMarkList) {
  qmpcases::ExpectMarkLists(
      kId,
      {
          {"x8 2048", 2048, 64, 8, 0, 7, 0, {{0, 3}}},
          {"x8 512: entry 5 in place of 0", 512, 16, 8, 0, 7, 0, {{5, 3}}},
          {"x8 512 offset 9", 512, 16, 8, 1, 9, 2, {{5, 3}, {9, 3}}},
          {"x16 256 offset 2 masks 2", 256, 8, 16, 1, 2, 2, {{0, 5}, {2, 5}, {5, 5}}},
          {"x16 256 offset 2 masks 1", 256, 8, 16, 1, 2, 1, {{0, 3}, {2, 3}, {5, 3}}},
          {"x16 1024 other masks", 1024, 32, 16, 1, 62, 4, {{0, 1}, {62, 1}}},
          {"x16 1024 not valid", 1024, 32, 16, 0, 3, 2, {{0, 1}}},
      },
      64);
}

TEST(MpfIeccScheme, MarkListErrorsAndItsOneBuild) {
  for (u32 offset : {63u, 64u, 0x80000000u}) {
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 16});
    qmpcases::SetQmp(h, {});
    h.host().set_param("Special BB Mark Valid", 1);
    h.host().set_param("Bad Block Marker Offset", offset);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "Bad Block Marker Offset gives entry " + std::to_string(offset) +
                      ", outside the special bad block mark list of 64 entries");
  }
  {
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .bus_width = 32});
    qmpcases::SetQmp(h, {});
    h.ExpectError([&] { h.Create(kId); }, 553, "device data width specified nither 16 nor 8!?");
  }
  {
    // The list's 128 bytes are refused (the 16-block maps are smaller).
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 16});
    qmpcases::SetQmp(h, {});
    h.host().fail_alloc_at_least(128);
    h.ExpectError([&] { h.Create(kId); }, 553, "Malloc is not successful.");
  }
  {
    SchemeHarness h({.dev_blocks = 1024, .img_blocks = 16});
    qmpcases::SetQmp(h, {});
    h.host().fail_alloc_at_least(4096);  // a map
    h.ExpectError([&] { h.Create(kId); }, 553, "Malloc is not successful.");
  }
  // A second Initialize keeps the list and the maps, and reads the mark keys no more.
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16});
  qmpcases::SetQmp(h, {});
  BadBlockMgr& x = h.Create(kId);
  const auto held = h.host().outstanding_allocations();
  h.host().set_param("Special BB Mark Valid", 1);
  h.host().set_param("Bad Block Marker Offset", 100);
  x.Initialize();
  EXPECT_EQ(h.host().outstanding_allocations(), held);
  EXPECT_EQ(x.GetSpecialBBmark()[5], 3u);  // 8-bit small page: entry 5
}

TEST(MpfIeccScheme, OnChipEccTableStyleAndTranslationRange) {
  {
    SchemeHarness h(kGeo);
    qmpcases::SetQmp(h, kParts);
    h.host().set_param("Internal ECC Starting Block #", 40);
    BadBlockMgr& x = h.Create(kId);
    EXPECT_EQ(x.QueryExpOnChipECCState(39), 0u);
    EXPECT_EQ(x.QueryExpOnChipECCState(40), 15u);
    EXPECT_EQ(x.QueryExpOnChipECCState(63), 15u);
    EXPECT_EQ(x.BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
    EXPECT_TRUE(x.HasSpecialBBmark());
    int block = -1, page = -1;
    EXPECT_EQ(x.BB_TableQueryPage(3, block, page), 1);
    EXPECT_EQ(block, 63);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(x.BB_TableQueryPage(0, block, page), 1);
    EXPECT_EQ(block, 60);
    block = page = -1;
    EXPECT_EQ(x.BB_TableQueryPage(4, block, page), 0);
    EXPECT_EQ(block, -1);
    EXPECT_EQ(x.BB_TableGetNumPages(), 0);
    EXPECT_EQ(x.NumBlocksProgGet(), 64u);
    EXPECT_EQ(x.NumBlocksReadGet(), 64u);
    ASSERT_FALSE(h.Scan({}));
    u32 phys[4] = {};
    h.ExpectError([&] { x.BlockNumTranslate(64, phys); }, 552, "Wrong Block # Passed In");
  }
  // Without the key, every block asks for the on-chip ECC.
  SchemeHarness d(kGeo);
  qmpcases::SetQmp(d, kParts);
  EXPECT_EQ(d.Create(kId).QueryExpOnChipECCState(0), 15u);
}

TEST(MpfIeccScheme, TheBannerAndTheLogsAfterMapping) {
  SchemeHarness h(kGeo);
  qmpcases::SetQmp(h, kParts);
  h.host().set_param("Internal ECC Starting Block #", 40);
  h.host().set_param("Debug Messages in Eventlog", 3);
  h.SetActiveSockets(0x5);
  h.Create(kId);
  ASSERT_EQ(h.host().log().size(), 2u);  // the registry's line, then the banner
  EXPECT_TRUE(std::regex_match(
      h.host().log()[1],
      std::regex("BBMgr_MPF_IECC was built on [A-Z][a-z]{2} [ 0-9]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d  "
                 "Int\\. ECC Block# :40 dbg:3")))
      << h.host().log()[1];
  h.host().clear_log();
  ASSERT_FALSE(h.Scan({{{9}, {}, {17, 40}, {}}}));
  const auto& log = h.host().log();
  const std::vector<std::string> tail(log.end() - 11, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "Skt P StartB EndB Size BB", "  2 0    8   15    4    0",
                      "  2 1   16   30   10    1", "  2 2   32   63   20    1",
                      "Skt P StartB EndB Size BB", "  4 0    8   15    4    1",
                      "  4 1   16   30   10    0", "  4 2   32   63   20    0",
                      "SKT:2, Blocks mapped 17 --> 18", "SKT:2, Blocks mapped 40 --> 41",
                      "SKT:4, Blocks mapped 9 --> 10"}));
}

}  // namespace
