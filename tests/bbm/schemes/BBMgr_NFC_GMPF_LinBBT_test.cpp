// "Multi-Partition w NFC an BBT" (ID 160): the generic data selection, per-socket window maps
// with error 40 outside them, and each socket's Linux-style table page in page 0 of the last
// partition's blocks, byte for byte, its parity checked by the code's syndromes.
#include "bbm/schemes/BBMgr_NFC_GMPF_LinBBT.h"

#include <gtest/gtest.h>

#include "bbm/ecc/rs_reference.h"
#include "partition_cases.h"
#include "platform/ose/ose.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::kNone;
using partcases::Part;

constexpr u32 kLinBbt = 160;
const bbmtest::Geometry kGeo{.dev_blocks = 1024,
                             .img_blocks = 1024,
                             .pages_per_block = 2,
                             .max_bad = 20,
                             .main_words = 512,
                             .spare_words = 16};
// The format's case: blocks 0-1019 with 1000 blocks of data and 1020-1023 with 4.
const std::vector<Part> kParts = {{0, 1019, 1000}, {1020, 1023, 4}};

// The table page the format gives for `bad` on a page of `bytes` bytes, without its parity: all
// 0xFF, two bits per block (00 bad), the signature and version at 512 (pairs exchanged on a
// 16-bit bus).
std::vector<u8> TablePage(const std::vector<u32>& bad, u32 bytes, bool x16) {
  std::vector<u8> page(bytes, 0xFF);
  for (u32 b : bad) page[b / 4] = static_cast<u8>(page[b / 4] & ~(3u << (2 * (b % 4))));
  const std::vector<u8> head = x16 ? std::vector<u8>{'b', 'B', '0', 't', 0xFF, 0x01}
                                   : std::vector<u8>{'B', 'b', 't', '0', 0x01, 0xFF};
  std::copy(head.begin(), head.end(), page.begin() + 512);
  return page;
}

// The stated bytes equal, the parity bytes make a codeword.
void ExpectTablePage(const std::vector<u8>& got, const std::vector<u32>& bad, bool x16) {
  ASSERT_GE(got.size(), 528u);
  std::vector<u8> want = TablePage(bad, static_cast<u32>(got.size()), x16);
  std::copy(got.begin() + 519, got.begin() + 528, want.begin() + 519);
  EXPECT_EQ(got, want);
  EXPECT_TRUE(rs_ref::NfcSyndromesZero(got.data()));
}

// The four maps as the scheme holds them: the translation raises error 40 for entries beyond the
// device, which only deselected blocks have.
bbmtest::SocketLists Maps(SchemeHarness& h) {
  auto& x = h.as<BBMgr_NFC_GMPF_LinBBT>();
  bbmtest::SocketLists maps;
  for (u32 s = 0; s < 4; ++s)
    for (u32 l = 0; l < x.m_dev_blocks; ++l) maps[s].push_back(x.m_block_map_p[s][l]);
  return maps;
}

TEST(NfcGmpfLinBbtScheme, TablePagesInTheLastPartitionsBlocks) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kParts, 16);
  h.Create(kLinBbt);
  EXPECT_EQ(h.as<BBMgr_NFC_GMPF_LinBBT>().m_bbt_block, 1020u);
  // Bad blocks 1 and 6: byte 0 = 0xF3, byte 1 = 0xCF.
  // Socket 2 has a bad block in the table partition, which has no block to spare: it fails
  // alone, and its last table block, pushed past the device, stops nobody.
  const bbmtest::SocketLists bad = {{{1, 6}, {}, {5, 1021}, {2, 999, 1019}}};
  ose::console_clear();
  ASSERT_FALSE(h.Scan(bad));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  const auto maps = Maps(h);
  EXPECT_EQ(maps, partcases::ExpectedMaps(1024, kParts, bad));
  EXPECT_EQ(maps[2][1023], 1024u);
  const auto dev = h.Program();
  EXPECT_TRUE(dev[2].empty());
  for (u32 s : {0u, 1u, 3u}) {
    SCOPED_TRACE(s);
    for (u32 l = 1020; l < 1024; ++l) {
      if (maps[s][l] >= 1024) continue;
      ExpectTablePage(dev[s].at({maps[s][l], 0}), bad[s], false);
      EXPECT_EQ(dev[s].at({maps[s][l], 1}), h.ImagePage(l, 1));
    }
    EXPECT_EQ(dev[s].at({maps[s][999], 0}), h.ImagePage(999, 0));
  }
  const u8* t0 = h.as<BBMgr_NFC_GMPF_LinBBT>().m_bbt_page_p[0].get();
  EXPECT_EQ(t0[0], 0xF3);
  EXPECT_EQ(t0[1], 0xCF);
  // The parity of each socket's page on the debug console, socket 0 shown as 4.
  std::string line = "\n ECC for Socket# 4: ";
  for (u32 k = 0; k < 9; ++k) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", t0[519 + k]);
    line += hex;
  }
  EXPECT_NE(ose::console_text().find(line + "\n"), std::string::npos);
  EXPECT_NE(ose::console_text().find("\n Location of BBT is Block# 1020; page 0\n"),
            std::string::npos);
}

TEST(NfcGmpfLinBbtScheme, LargeAndSixteenBitPages) {
  for (u8 bus : {8, 16}) {
    SCOPED_TRACE(bus);
    // A page buffer of 2112 bytes: 528 to 2111 stay 0xFF.
    SchemeHarness h({.dev_blocks = 64,
                     .img_blocks = 64,
                     .pages_per_block = 2,
                     .max_bad = 8,
                     .main_words = bus == 8 ? 2048u : 1024u,
                     .spare_words = bus == 8 ? 64u : 32u,
                     .bus_width = bus});
    partcases::SetParts(h, {{0, 39, 30}, {40, 63, 10}}, 16);
    h.Create(kLinBbt);
    const bbmtest::SocketLists bad = {{{3, 41}, {}, {63}, {10, 20, 30}}};
    ASSERT_FALSE(h.Scan(bad));
    const auto maps = Maps(h);
    const auto dev = h.Program();
    for (u32 s = 0; s < 4; ++s) ExpectTablePage(dev[s].at({maps[s][40], 0}), bad[s], bus == 16);
  }
}

TEST(NfcGmpfLinBbtScheme, OnePartitionHasNoTable) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
  partcases::SetParts(h, {{4, 60, 40}}, 16);
  h.Create(kLinBbt);
  EXPECT_EQ(h.as<BBMgr_NFC_GMPF_LinBBT>().m_bbt_block, 64u);
  ASSERT_FALSE(h.Scan({}));
  const auto dev = h.Program();
  for (u32 b = 4; b < 44; ++b) EXPECT_EQ(dev[0].at({b, 0}), h.ImagePage(b, 0)) << b;
}

TEST(NfcGmpfLinBbtScheme, SelectionMapsAndErrors) {
  {
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
    partcases::SetParts(h, {{2, 20, 15}, {21, 40, 16}}, 16);
    BadBlockMgr& x = h.Create(kLinBbt);
    // Every block deselected, each partition's data selected, committed once.
    std::vector<std::string> want;
    for (u32 b = 0; b < 64; ++b) want.push_back("1:" + std::to_string(b) + ":0");
    for (u32 b = 2; b < 17; ++b) want.push_back("1:" + std::to_string(b) + ":1");
    for (u32 b = 21; b < 37; ++b) want.push_back("1:" + std::to_string(b) + ":1");
    want.push_back("done");
    EXPECT_EQ(h.BlockSelectLog(), want);
    EXPECT_TRUE(x.HasSpecialBBmark());
    EXPECT_TRUE(x.FillBadBlocksWithZeros());
    std::vector<u16> marks(64, 0);
    marks[0] = marks[53] = 3;
    marks[54] = 15;
    EXPECT_EQ(std::vector<u16>(x.GetSpecialBBmark(), x.GetSpecialBBmark() + 64), marks);
    // A block outside the partitions' data with no device block (here: below and above the
    // windows) is handed back as such, for the algorithm to leave out; a read of the whole
    // device passes over it instead of stopping on error 40.
    ASSERT_FALSE(h.Scan({}));
    for (const u32 l : {1u, 63u}) {
      u32 phys[4] = {};
      x.BlockNumTranslate(l, phys);
      for (const u32 p : phys) EXPECT_GE(p, 64u) << l;
    }
    // A short window fails its socket; the host's stop answer ends the power-up.
    const bbmtest::SocketLists bad = {{{}, {}, {21, 22, 23, 24, 25}, {}}};
    EXPECT_FALSE(h.Scan(bad));
    EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 1 on DUT2 \n");
    h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
    EXPECT_TRUE(h.Scan(bad));
  }
  {
    SchemeHarness h(
        {.dev_blocks = 16, .img_blocks = 16, .main_words = 256, .spare_words = 8, .bus_width = 16});
    partcases::SetParts(h, {}, 16);
    BadBlockMgr& x = h.Create(kLinBbt);
    std::vector<u16> marks(7, 0);
    marks[0] = marks[5] = 1;
    marks[6] = 15;
    EXPECT_EQ(std::vector<u16>(x.GetSpecialBBmark(), x.GetSpecialBBmark() + 7), marks);
  }
  struct Case {
    const char* what;
    bbmtest::Geometry g;
    std::vector<Part> parts;
    u32 number;
    std::string text;
  };
  const bbmtest::Geometry small{.dev_blocks = 64, .img_blocks = 64};
  const std::vector<Case> cases = {
      {"more blocks than the table holds",
       {.dev_blocks = 2049, .img_blocks = 16},
       {},
       553,
       "The bad block table holds 2048 blocks; the device has 2049"},
      {"a page shorter than the table",
       {.dev_blocks = 64, .img_blocks = 64, .main_words = 256, .spare_words = 8},
       {},
       553,
       "The bad block table page of 528 bytes does not fit a page of 264 bytes"},
      {"start past the device",
       small,
       {{65, 0xFFFFFFFF, 0}},
       553,
       "Partition Start Address is invalid value."},
      {"data past the device", small, {{60, 63, 5}}, 553, "Partition Length is invalid value."},
      // The table run from the last partition's Start up would cover partition 1's data.
      {"partitions in descending order",
       small,
       {{32, 63, 8}, {0, 31, 8}},
       553,
       "QMP Partition 2 Start does not lie above QMP Partition 1 End"},
      {"descending past an unused partition",
       small,
       {{32, 63, 8}, {kNone, 0, 0}, {0, 31, 8}},
       553,
       "QMP Partition 3 Start does not lie above QMP Partition 1 End"},
      {"bus width",
       {.dev_blocks = 64, .img_blocks = 64, .bus_width = 32},
       {},
       553,
       "device data width specified niether 16 nor 8!?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.g);
    partcases::SetParts(h, c.parts, 16);
    h.ExpectError([&] { h.Create(kLinBbt); }, c.number, c.text);
  }
}

}  // namespace
