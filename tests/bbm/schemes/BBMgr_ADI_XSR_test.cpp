// "XSR with ADI solution": the boot loader area laid by skipping, the user area with its
// replacements, the control blocks at the RBA, the block flags, the boot-area socket failure,
// the control pages byte for byte (XSR code and empty BMP sectors on large pages) and the
// refused layouts.
#include "bbm/schemes/BBMgr_ADI_XSR.h"

#include <gtest/gtest.h>

#include <numeric>

#include "gbbm_pia_cases.h"
#include "platform/ose/ose.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using gbbmcases::Bytes;
using piacases::Part;
constexpr u32 kId = 172;

// Fields run ID, attribute, start and length, as Configure reads them. The second partition starts
// at 13, where the first one ends (0 + 13).
const std::vector<Part> kParts = {{0x10, 0x1000, 0, 13}, {0x20, 0x2000, 13, 100}};

// Puts a whole layout into the host parameters. Call it before Create, which reads the layout and
// raises the errors for a refused one. Partition names count from 1, so kParts[0] becomes
// "Partition 1".
void Configure(SchemeHarness& h, u32 unlocked, u32 rbaStart, u32 rbaAmount, u32 boot) {
  h.host().set_param("Unlocked area: Start block", unlocked);
  h.host().set_param("RBA area: Start block", rbaStart);
  h.host().set_param("RBA area: Number of blocks", rbaAmount);
  h.host().set_param("BootCode SizeBlock", boot);
  for (std::size_t i = 0; i < kParts.size(); ++i) {
    const std::string n = "Partition " + std::to_string(i + 1);
    h.host().set_param(n + " ID", kParts[i].id);
    h.host().set_param(n + " Attribute", kParts[i].attr);
    h.host().set_param(n + " Start", kParts[i].start);
    h.host().set_param(n + " Length", kParts[i].length);
  }
  h.host().set_param("Partition Table Format start size", 0);
}

TEST(AdiXsrScheme, StatedCaseBootSkipAndFlags) {
  SchemeHarness h({.dev_blocks = 2048, .img_blocks = 2048, .pages_per_block = 32, .max_bad = 60});
  Configure(h, 13, 1988, 60, 4);
  // Emptied first, so the text found below can only come from this Create.
  ose::console_clear();
  h.Create(kId);
  EXPECT_NE(ose::console_text().find("BBMgr_ADI_XSR::Initialize\n"), std::string::npos);
  EXPECT_TRUE(
      h.host().log_contains("m_usRBAStartNo=1988, m_usRBABlkAmount=60 m_dwBootLoaderBlks = 4"));
  // The whole log is compared, so order counts: blocks 4 to 7 behind the boot blocks go off, the
  // six control blocks 1988 to 1993 go on, the rest of the RBA goes off, and a single "done"
  // closes the list.
  std::vector<std::string> flags;
  for (u32 b = 4; b < 8; ++b) flags.push_back("1:" + std::to_string(b) + ":0");
  for (u32 b = 1988; b < 1994; ++b) flags.push_back("1:" + std::to_string(b) + ":1");
  for (u32 b = 1994; b < 2048; ++b) flags.push_back("1:" + std::to_string(b) + ":0");
  flags.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), flags);
  auto& x = h.as<BBMgr_ADI_XSR>();
  // RBA start plus the six control blocks: 1988 + 6 = 1994.
  EXPECT_EQ(x.NumBlocksProgGet(), 1994u);
  ASSERT_FALSE(h.Scan({{{2, 5, 10, 20, 1990, 2047}, {0, 2, 3}, {}, {}}}));
  const auto map = h.Translation();
  // The first four control blocks take good blocks upwards from the RBA start, passing bad 1990.
  // The last two come down from the device's top, where 2047 is bad, so they get 2046 and 2045.
  EXPECT_EQ(std::vector<u32>(map[0].begin() + 1988, map[0].end()),
            (std::vector<u32>{1988, 1989, 1991, 1992, 2046, 2045}));
  // Replacements go on from where the control blocks stopped. Block 10 lies below the unlocked
  // start 13 and takes the next block from the top, 2044; block 20 lies above it and takes the
  // next from the bottom, 1993.
  EXPECT_EQ(map[0][10], 2044u);
  EXPECT_EQ(map[0][20], 1993u);
  EXPECT_EQ(std::vector<u32>(map[0].begin(), map[0].begin() + 4), (std::vector<u32>{0, 1, 3, 4}));
  // Block 0 is not skipped.
  EXPECT_EQ(std::vector<u32>(map[1].begin(), map[1].begin() + 8),
            (std::vector<u32>{0, 1, 4, 5, 6, 7, 8, 9}));
  // Boot-area bad blocks get no replacement and take none from the top.
  EXPECT_EQ(x.m_bb_table_p[0][0].replBlock, 0u);
  EXPECT_EQ(x.lpcbHeaderPage[0][10], 0xFD);
  EXPECT_EQ(x.lpcbHeaderPage[0][11], 0x07);
  // Locked map: only block 10 (2 and 5 lie in the boot area).
  EXPECT_EQ(Bytes(x.lockedBmpPage[0].get(), x.lockedBmpPage[0].get() + 12),
            (Bytes{0xFE, 0xFC, 0x01, 0x00, 0x0A, 0x00, 0x38, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
  u32 phys[4] = {};
  // 1993 is the last image block with a place; the first one after the control blocks is already
  // an error.
  h.ExpectError([&] { x.BlockNumTranslate(1994, phys); }, 40, "");
  h.ExpectError([&] { x.BlockNumTranslate(1995, phys); }, 40, "");

  // With six boot blocks, three bad blocks below 8 fail the socket.
  SchemeHarness h2({.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 4});
  // Blocks 0 to 7 can hold the boot code. Six boot blocks leave two to spare, and bad blocks 1, 2
  // and 3 leave only five good ones.
  Configure(h2, 20, 48, 16, 6);
  h2.Create(kId);
  ASSERT_FALSE(h2.Scan({{{}, {}, {}, {1, 2, 3}}}));
  EXPECT_TRUE(
      h2.host().log_contains("There are too many bad blocks in BootLoader Area on the "
                             "device need:2 blocks of padding on DUT1 \n"));
  // Mask 8 is bit 3, the socket whose list holds the three bad blocks.
  EXPECT_EQ(h2.host().socket_fails().back().mask, 8u);
  // As long as the host accepts the failed socket the scan goes on; once it answers false, the
  // same lists make Scan return true.
  h2.host().socket_fail_answer = false;
  EXPECT_TRUE(h2.Scan({{{}, {}, {}, {1, 2, 3}}}));
}

// 64 blocks; boot area 0-3 programmed (4 boot blocks), locked area 8..19, unlocked 20..47,
// RBA 48..63.
const SocketLists kBad = {{{}, {1, 9, 30, 49, 63}, {2, 3, 21, 55}, {10, 60, 61}}};
// Each row gives the control blocks, then the unlocked replacements, then the locked ones. In
// socket 1, bad 49 moves the lower control blocks to 48, 50, 51, 52, so unlocked block 30 gets 53;
// bad 63 moves the upper two to 62 and 61, so locked block 9 gets 60.
const std::array<piacases::Socket, 4> kSockets = {{
    {{48, 49, 50, 51, 63, 62}, {}, {}},
    {{48, 50, 51, 52, 62, 61}, {{30, 53}}, {{9, 60}}},
    {{48, 49, 50, 51, 63, 62}, {{21, 52}}, {}},
    {{48, 49, 50, 51, 63, 62}, {}, {{10, 59}}},
}};
// Physical homes of image blocks 0 to 3: socket 2 has 2 and 3 bad, so its last two boot blocks
// move to 4 and 5.
const std::vector<u32> kBoot[4] = {{0, 1, 2, 3}, {0, 2, 3, 4}, {0, 1, 4, 5}, {0, 1, 2, 3}};

// Builds the expected translation of one socket: identity first, then the boot blocks and
// replacements written over it. The vector must be 48 long, the RBA start, before the control
// blocks are appended, so that they land at indices 48 to 53.
std::vector<u32> Map(u32 s) {
  std::vector<u32> m(48);
  std::iota(m.begin(), m.end(), 0u);
  std::copy(kBoot[s].begin(), kBoot[s].end(), m.begin());
  for (u32 b = 4; b < 8; ++b) m[b] = 0xFFFFFFFFu;  // not looked at: deselected
  for (auto [b, r] : kSockets[s].ubmp) m[b] = r;
  for (auto [b, r] : kSockets[s].lbmp) m[b] = r;
  m.insert(m.end(), kSockets[s].control.begin(), kSockets[s].control.end());
  return m;
}

TEST(AdiXsrScheme, ControlPagesByteForByteOnEachGeometry) {
  piacases::ForEachPageGeometry([](const Geometry& g, bool option) {
    SchemeHarness h(g);
    h.host().set_option(8, option);
    Configure(h, 20, 48, 16, 4);
    h.Create(kId);
    ASSERT_FALSE(h.Scan(kBad));
    const auto map = h.Translation();
    for (u32 s = 0; s < 4; ++s) {
      const std::vector<u32> want = Map(s);
      for (u32 b = 0; b < want.size(); ++b)
        if (want[b] != 0xFFFFFFFFu) {
          EXPECT_EQ(map[s][b], want[b]) << s << " " << b;
        }
    }
    const auto dev = h.Program();
    piacases::ExpectControlBlocks(dev, g, piacases::kXsr, kSockets, kParts, 48, option);
    // The boot blocks 0-3 hold image blocks 0-3; nothing of 4-7 is programmed.
    for (u32 s = 0; s < 4; ++s)
      for (u32 b = 0; b < 4; ++b)
        EXPECT_EQ(dev[s].at({kBoot[s][b], 1}), h.ImagePage(b, 1)) << s << " " << b;
    // Checked on socket 0 only: with no bad boot block there, physical block 4 stays empty, while
    // sockets 1 and 2 put boot data into it.
    EXPECT_EQ(dev[0].count({4, 0}), 0u);
  });
}

TEST(AdiXsrScheme, RefusedLayouts) {
  const Geometry g{.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 4};
  // The four numbers are in the order of Configure's arguments. The layout 20, 48, 16, 4 is the
  // accepted one, and the rows depart from it: 50 + 16 = 66 runs past 64 blocks, and 59 + 5 fits
  // the device but is one block short of the six control blocks.
  struct Case {
    Geometry g;
    u32 unlocked, rbaStart, rbaAmount, boot;
    std::string text;
  } cases[] = {
      {{.dev_blocks = 64, .img_blocks = 65}, 20, 48, 16, 4, "Image blks exceed device blks"},
      {g, 20, 50, 16, 4, "RBA area exceeds device size."},
      {g, 7, 48, 16, 4, "Start of second partition is below UBA start"},
      {g, 48, 48, 16, 4, "Start of second partition overlaps with RBA area"},
      {g, 20, 48, 16, 8, "bootloader block size overlaps with XSR area"},
      {g, 20, 59, 5, 4, "RBA area: Number of blocks = 5 leaves no room for the 6 control blocks"},
      {{.dev_blocks = 64, .img_blocks = 60},
       20,
       44,
       16,
       4,
       "The control blocks need an image of the whole device (64 blocks, image 60) and the RBA "
       "at its end (RBA 44 + 16)"},
      {g, 20, 40, 16, 4,
       "The control blocks need an image of the whole device (64 blocks, image 64) and the RBA "
       "at its end (RBA 40 + 16)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(c.g);
    Configure(h, c.unlocked, c.rbaStart, c.rbaAmount, c.boot);
    // Only Create runs inside the check, so the error has to come from the scheme taking in the
    // layout.
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  // Partitions 1 to 3 and no 4: three entries, also when partition 1 does not start at 0.
  SchemeHarness h(g);
  Configure(h, 20, 48, 16, 4);
  // Has to follow Configure, which sets this start to 0.
  h.host().set_param("Partition 1 Start", 9);
  h.host().set_param("Partition 3 ID", 3);
  h.host().set_param("Partition 3 Attribute", 3);
  h.host().set_param("Partition 3 Start", 300);
  h.host().set_param("Partition 3 Length", 3);
  h.Create(kId);
  EXPECT_EQ(h.as<BBMgr_ADI_XSR>().m_partition_num, 3);
}

}  // namespace
