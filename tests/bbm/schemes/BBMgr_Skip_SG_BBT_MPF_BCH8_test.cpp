// "Skip SG BBT MPF BCH8": the sixteen windows with their skip walks, the host selection of the
// blocks outside the partitions' data, the shortage rule, the bound checks and the one-page
// check that the family's table schemes share.
#include "bbm/schemes/BBMgr_Skip_SG_BBT_MPF_BCH8.h"

#include <gtest/gtest.h>

#include "bbt_two_block_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbtcases::Part;

constexpr u32 kId = 0x13a;
const bbmtest::Geometry kGeo{.dev_blocks = 1024,
                             .img_blocks = 1024,
                             .pages_per_block = 1,
                             .max_bad = 8,
                             .main_words = 512,
                             .spare_words = 16};
const std::vector<Part> kParts = {{0, 99, 90}, {100, 1023, 900}};

// "kind:block:selected" for blocks hi down to lo, deselected.
std::vector<std::string> Deselect(u32 hi, u32 lo) {
  std::vector<std::string> out;
  for (u32 b = hi + 1; b-- > lo;) out.push_back("1:" + std::to_string(b) + ":0");
  return out;
}

TEST(SkipSgBbtMpfBch8, SelectionOutsideTheDataOnePassPerPartition) {
  SchemeHarness h(kGeo);
  bbtcases::SetParts(h, kParts);
  h.Create(kId);
  auto& x = h.as<BBMgr_Skip_SG_BBT_MPF_BCH8>();
  // Partitions 16 .. 3 flag nothing, 2 (index 1) is followed by no partition: 1023 .. 1000; the
  // gap below partition 2: 99 .. 90; one BlockSelectDone per index and one more.
  std::vector<std::string> want;
  for (u32 n = 15; n >= 2; --n) {
    if (n == 2) {
      const auto d = Deselect(1023, 1000);
      want.insert(want.end(), d.begin(), d.end());
    }
    want.push_back("done");
  }
  const auto d = Deselect(99, 90);
  want.insert(want.end(), d.begin(), d.end());
  want.push_back("done");
  want.push_back("done");
  want.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), want);
  std::vector<u32> gaps(16, 0);
  gaps[2] = 24;
  gaps[1] = 10;
  EXPECT_EQ(x.m_part_gap_blocks, gaps);
  EXPECT_EQ(x.NumBlocksProgGet(), 1024u);
  EXPECT_EQ(x.NumBlocksReadGet(), 1024u);
}

TEST(SkipSgBbtMpfBch8, WindowWalksPerSocket) {
  const std::vector<bbmtest::SocketLists> cases = {
      {},
      {{{5, 150}, {}, {}, {}}},              // socket 0: 5 -> 6 .. 99 -> 100; 150 -> 151
      {{{}, {10, 11}, {}, {}}},              // logical 10 -> 12
      {{{}, {}, {95, 96, 97, 98, 99}, {}}},  // the window's last data block on its last block
  };
  for (const auto& bad : cases) {
    SchemeHarness h(kGeo);
    bbtcases::SetParts(h, kParts);
    h.Create(kId);
    // Blocks pushed past a window's end are not selected: never programmed.
    h.ExpectLayout({bad, bbtcases::WalkedMaps(1024, kParts, bad)});
  }
}

TEST(SkipSgBbtMpfBch8, ShortWindowFailsItsSocketAndStillMaps) {
  SchemeHarness h(kGeo);
  // Partition 3 (index 2): 200 .. 209 with 8 blocks of data, three bad blocks on socket 1.
  const std::vector<Part> parts = {{0, 99, 90}, {100, 199, 90}, {200, 209, 8}};
  bbtcases::SetParts(h, parts);
  h.Create(kId);
  const bbmtest::SocketLists bad = {{{}, {201, 203, 205}, {}, {}}};
  EXPECT_FALSE(h.Scan(bad));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}}));
  EXPECT_TRUE(bbtcases::Logged(h.host().log(), "Not enough blocks in partition 2 on DUT3 \n"));
  EXPECT_EQ(h.Translation(), bbtcases::WalkedMaps(1024, parts, bad));
}

TEST(SkipSgBbtMpfBch8, BoundsAndOnePageChecks) {
  {  // End equal to the device size passes Initialize and stops the mapping.
    SchemeHarness h(kGeo);
    bbtcases::SetParts(h, {{0, 99, 90}, {100, 1024, 900}});
    h.Create(kId);
    h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
  }
  {
    SchemeHarness h(kGeo);
    bbtcases::SetParts(h, {{0, 99, 90}, {100, 1025, 900}});
    h.ExpectError([&] { h.Create(kId); }, 553, "Partition End Address exceeds device size.");
  }
  {
    SchemeHarness h(kGeo);
    bbtcases::SetParts(h, kParts, 15);
    h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: QMP Partition 16 Start");
  }
  // Layouts whose walks and selection would claim blocks twice or program pushed-out blocks;
  // a hole in the numbering is walked as it stands.
  const struct {
    std::vector<Part> parts;
    const char* text;
  } kLayouts[] = {
      {{{0, 99, 90}, {bbtcases::kNone, 0, 0}, {50, 60, 5}},
       "QMP Partition 3 Start does not lie above QMP Partition 1 End"},
      {{{0, 99, 100}, {100, 1023, 925}},
       "QMP Partition 2 Length exceeds the 924 blocks of its partition"},
      {{{100, 199, 90}, {0, 99, 90}},
       "QMP Partition 2 Start does not lie above QMP Partition 1 End"},
      {{{0, 99, 90}, {bbtcases::kNone, 0, 0}, {100, 1023, 900}}, nullptr},
  };
  for (const auto& c : kLayouts) {
    SchemeHarness h(kGeo);
    bbtcases::SetParts(h, c.parts);
    if (!c.text) {
      h.Create(kId);
      h.ExpectLayout({{}, bbtcases::WalkedMaps(1024, c.parts, {})});
      continue;
    }
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  for (const u32 main : {512u, 256u}) {
    bbmtest::Geometry g = kGeo;
    g.dev_blocks = g.img_blocks = 2048;
    g.main_words = main;
    SchemeHarness h(g);
    bbtcases::SetParts(h, {{0, 2047, 2000}});
    if (main == 512) {
      h.Create(kId);
      continue;
    }
    const std::string text =
        "Current only support BBT 1 page,Device block is 2048, page main area size is 256\n";
    h.ExpectError([&] { h.Create(kId); }, 553, text);
    EXPECT_TRUE(bbtcases::Logged(h.host().log(), text));
  }
}

}  // namespace
