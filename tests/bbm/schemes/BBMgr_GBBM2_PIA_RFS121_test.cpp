// "Samsung GBBM2.2 For PIA File": the areas, translation and replacement per socket, the
// partition list, the control pages byte for byte on small, 1 KB and 2 KB pages, the socket
// failures and the refused layouts.
#include "bbm/schemes/BBMgr_GBBM2_PIA_RFS121.h"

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
constexpr u32 kId = 77;

// Each entry is ID, attribute, start and length. The ranges join up: 0 + 13 = 13, 13 + 100 = 113,
// and 113 + 1875 = 1988, the start of the reserved area in the stated layout. One partition must
// start at block 0 or Initialize refuses the list.
const std::vector<Part> kParts = {
    {0x10, 0x1000, 0, 13}, {0x20, 0x2000, 13, 100}, {0x30, 0x3000, 113, 1875}};

// Parameter names count from 1, and the list ends at the first missing ID. Parameters of an
// earlier, longer list are not cleared here, so use it on a fresh harness. With `format` 0 starts
// and lengths are in blocks, with 1 in bytes.
void SetParts(SchemeHarness& h, const std::vector<Part>& parts, u32 format = 0) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string n = "Partition " + std::to_string(i + 1);
    h.host().set_param(n + " ID", parts[i].id);
    h.host().set_param(n + " Attribute", parts[i].attr);
    h.host().set_param(n + " Start", parts[i].start);
    h.host().set_param(n + " Length", parts[i].length);
  }
  h.host().set_param("Partition Table Format start size", format);
}
void Configure(SchemeHarness& h, const gbbmcases::Areas& a,
               const std::vector<Part>& parts = kParts) {
  // Must run before Create, because Initialize already reads the areas and the partitions.
  gbbmcases::SetAreas(h, a);
  SetParts(h, parts);
}

// The stated device: 2048 blocks of 32 pages of 512 + 16 bytes, RBA 1988..2047.
const Geometry kStated{
    .dev_blocks = 2048, .img_blocks = 2048, .pages_per_block = 32, .max_bad = 60};

TEST(Gbbm2PiaScheme, StatedLayoutAndReplacements) {
  SchemeHarness h(kStated);
  Configure(h, {0, 13, 1988, 60});
  ose::console_clear();
  h.Create(kId);
  EXPECT_NE(ose::console_text().find("BBMgr_GBBM2_PIA_RFS121::ctor\n"), std::string::npos);
  EXPECT_NE(ose::console_text().find("m_partition_num = 3\n"), std::string::npos);
  auto& s = h.as<BBMgr_GBBM2_PIA_RFS121>();
  // Six of the 60 reserved blocks are control blocks, leaving 60 - 6 = 54 for replacements. The
  // image covers the 1988 user blocks plus those six: 1994.
  EXPECT_EQ(s.m_blk_bad_max, 54u);
  EXPECT_EQ(s.m_UBAImageBlks, 1988u);
  EXPECT_EQ(s.NumBlocksProgGet(), 1994u);
  EXPECT_EQ(s.NumBlocksReadGet(), 1994u);
  ASSERT_FALSE(h.Scan({{{5, 20, 1990, 2047}, {}, {}, {}}}));
  const auto map = h.Translation();
  // The last six image blocks are the control blocks. Four are taken from the start of the
  // reserved area upwards, past bad 1990, and two from the device's end downwards, past bad 2047.
  EXPECT_EQ(std::vector<u32>(map[0].begin() + 1988, map[0].end()),
            (std::vector<u32>{1988, 1989, 1991, 1992, 2046, 2045}));
  EXPECT_EQ(std::vector<u32>(map[1].begin() + 1988, map[1].end()),
            (std::vector<u32>{1988, 1989, 1990, 1991, 2047, 2046}));
  // Block 5 lies below the second partition's start at 13, so it takes the next free block from
  // the top, after 2046 and 2045. Block 20 lies above it and takes the next one from the bottom,
  // after 1992. Both directions share one reserved area.
  EXPECT_EQ(map[0][5], 2044u);
  EXPECT_EQ(map[0][20], 1993u);
  EXPECT_EQ(map[0][21], 21u);
  // The unlocked map's entry (20, 1993 - 1988) and the spare page numbers.
  EXPECT_EQ(Bytes(s.unlockedBmpPage[0].get(), s.unlockedBmpPage[0].get() + 8),
            (Bytes{0xFE, 0xFC, 0x01, 0x00, 0x14, 0x00, 0x05, 0x00}));
  EXPECT_EQ(Bytes(s.upcbHeaderPage[0].get() + 512, s.upcbHeaderPage[0].get() + 518),
            (Bytes{0x80, 0xF8, 0x00, 0xFE, 0xFF, 0xFF}));
  EXPECT_EQ(Bytes(s.unlockedBmpPage[0].get() + 512, s.unlockedBmpPage[0].get() + 518),
            (Bytes{0x82, 0xF8, 0x00, 0xFE, 0xFF, 0xFF}));
  EXPECT_EQ(Bytes(s.lockedBmpPage[0].get() + 512, s.lockedBmpPage[0].get() + 515),
            (Bytes{0xFE, 0xFF, 0xFF}));
  // The partition page as stated.
  const Bytes head = {'X',  'S',  'R',  'P',  'A',  'R',  'T',  'I',  0x00, 0x10, 0x01, 0x00,
                      0x03, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00,
                      0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00};
  // After 12 leading bytes comes the entry count 3, then 16 bytes per partition: ID, attribute,
  // start and length, each four bytes with the low byte first. The head ends with the ID of the
  // second entry.
  EXPECT_EQ(Bytes(s.partInfoPage[0].get(), s.partInfoPage[0].get() + head.size()), head);

  // UBA from 100, unlocked area from 150.
  SchemeHarness h2(kStated);
  Configure(h2, {100, 150, 1988, 60});
  h2.Create(kId);
  // The user area has 1988 - 100 = 1888 blocks here, and the six control blocks make 1894. Image
  // block 0 then maps to 100, and 1894 is the first number refused.
  EXPECT_EQ(h2.scheme().NumBlocksProgGet(), 1894u);
  ASSERT_FALSE(h2.Scan({}));
  u32 phys[4] = {};
  h2.scheme().BlockNumTranslate(0, phys);
  EXPECT_EQ(phys[0], 100u);
  h2.scheme().BlockNumTranslate(1000, phys);
  EXPECT_EQ(phys[3], 1100u);
  h2.ExpectError([&] { h2.scheme().BlockNumTranslate(1894, phys); }, 40, "");
  h2.ExpectError([&] { h2.scheme().BlockNumTranslate(1895, phys); }, 40, "");
}

// 64 blocks of 8 pages; UBA from 2, unlocked area from 20, RBA 48..63: U = 46.
const gbbmcases::Areas kAreas{2, 20, 48, 16};
const SocketLists kBad = {{{}, {5, 30, 49, 63}, {3, 4, 21, 55}, {10, 60, 61}}};
// Each entry holds the control blocks, then the unlocked and the locked replacements. Socket 1
// shows all the rules: bad 49 and 63 give controls 48, 50, 51, 52 and 62, 61; block 30 is at or
// above 20 and takes 53 from below, block 5 takes 60 from above. On socket 3 bad 60 and 61 push
// block 10 down to 59.
const std::array<piacases::Socket, 4> kSockets = {{
    {{48, 49, 50, 51, 63, 62}, {}, {}},
    {{48, 50, 51, 52, 62, 61}, {{30, 53}}, {{5, 60}}},
    {{48, 49, 50, 51, 63, 62}, {{21, 52}}, {{3, 61}, {4, 60}}},
    {{48, 49, 50, 51, 63, 62}, {}, {{10, 59}}},
}};

// Builds the expected translation: 46 user blocks starting at 2, with replacements written over
// them, then the six control blocks as entries 46 to 51. A block b sits at index b - 2, so the
// listed pairs must stay within blocks 2 to 47.
std::vector<u32> Map(const piacases::Socket& s) {
  std::vector<u32> m(46);
  std::iota(m.begin(), m.end(), 2u);
  for (auto [b, r] : s.ubmp) m[b - 2] = r;
  for (auto [b, r] : s.lbmp) m[b - 2] = r;
  m.insert(m.end(), s.control.begin(), s.control.end());
  return m;
}

TEST(Gbbm2PiaScheme, ControlPagesByteForByteOnEachGeometry) {
  piacases::ForEachPageGeometry([](const Geometry& g, bool option) {
    SchemeHarness h(g);
    // The option is set before Create and also handed to the expected pages, so both sides use the
    // same setting.
    h.host().set_option(8, option);
    Configure(h, kAreas);
    h.Create(kId);
    h.ExpectLayout({kBad,
                    {{Map(kSockets[0]), Map(kSockets[1]), Map(kSockets[2]), Map(kSockets[3])}},
                    Layout::kError40});
    const auto dev = h.Program();
    piacases::ExpectControlBlocks(dev, g, piacases::kPia, kSockets, kParts, 48, option);
  });
}

TEST(Gbbm2PiaScheme, PartitionListAndItsFormat) {
  const Geometry g{.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 8};
  // Partition 4's ID missing ends the list without an error.
  SchemeHarness h(g);
  Configure(h, kAreas);
  h.host().set_param("Partition 4 Attribute", 7);
  h.Create(kId);
  EXPECT_TRUE(h.host().log_contains("Partition info number is 3 \n"));
  // The log prints its numbers in hexadecimal: 71 is 113 and 753 is 1875, the third entry of
  // kParts.
  EXPECT_TRUE(h.host().log_contains(
      "Last partition info = 3, ID =   30, Attribute = 3000, Start =   71, m_Length =  753, \n"));
  EXPECT_EQ(h.as<BBMgr_GBBM2_PIA_RFS121>().m_partition_num, 3);

  // All 31, the first at block 0; starts and lengths in bytes, divided by the block's 4096.
  std::vector<Part> all;
  // The lengths are deliberately uneven: 8192 + i divided by 4096 gives 2 for each i, so the
  // remainder must be dropped. The starts divide to i.
  for (u32 i = 0; i < 31; ++i) all.push_back({i + 1, 2 * i, i * 4096, 8192 + i});
  SchemeHarness h2(g);
  gbbmcases::SetAreas(h2, kAreas);
  SetParts(h2, all, 1);
  h2.Create(kId);
  EXPECT_EQ(h2.as<BBMgr_GBBM2_PIA_RFS121>().m_partition_num, 31);
  ASSERT_FALSE(h2.Scan({}));
  const u8* page = h2.as<BBMgr_GBBM2_PIA_RFS121>().partInfoPage[0].get();
  // Entries begin at byte 16, so a start is at 24 + 16 * i and a length at 28 + 16 * i. With 31
  // entries the table ends at 16 + 31 * 16 = 512, filling the main area exactly.
  for (u32 i = 0; i < 31; ++i) {
    EXPECT_EQ(Bytes(page + 24 + 16 * i, page + 28 + 16 * i), gbbmcases::Le(i, 4)) << i;
    EXPECT_EQ(Bytes(page + 28 + 16 * i, page + 32 + 16 * i), gbbmcases::Le(2, 4)) << i;
  }
  // The format feature is required when the table is built.
  SchemeHarness h3(g);
  Configure(h3, kAreas);
  h3.host().clear_param("Partition Table Format start size");
  h3.Create(kId);
  h3.ExpectError([&] { h3.Scan({}); }, 553, "Missing parameter: Partition Table Format start size");

  // No partition at block 0: the table would name one more entry than was read.
  for (u32 n : {0u, 2u}) {
    SchemeHarness h4(g);
    gbbmcases::SetAreas(h4, kAreas);
    SetParts(h4, {{1, 1, 5, 5}, {2, 2, 10, 5}});
    // Without the first ID the list ends at once, although partition 2 is still set, so no
    // partition is read. With n = 2 both are read but start at 5 and 10.
    if (n == 0) h4.host().clear_param("Partition 1 ID");
    h4.ExpectError([&] { h4.Create(kId); }, 553,
                   "The partition table would hold " + std::to_string(n + 1) + " entries but " +
                       std::to_string(n) + " partitions were read: no partition starts at block 0");
  }
}

TEST(Gbbm2PiaScheme, FailuresAndRefusedLayouts) {
  const Geometry g{.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 8};
  // Areas are the user start, the second partition's start, the reserved start and the reserved
  // block count. Each case breaks one rule: 48 + 15 stops at 63 instead of 64, user start 45 is
  // past reserved start 40, and an image of 16 blocks is below 2 + 16 = 18.
  struct Case {
    Geometry g;
    gbbmcases::Areas a;
    u32 error;
    std::string text;
  } cases[] = {
      {g, {0, 13, 48, 15}, 553, "RBA area is not at the end of the device"},
      {g, {45, 50, 40, 24}, 553, "UBA start block is in RBA area."},
      {g, {2, 1, 48, 16}, 553, "Start of second partition is below UBA start"},
      {g, {2, 50, 48, 16}, 553, "Start of second partition overlaps with RBA area"},
      {g,
       {0, 13, 59, 5},
       553,
       "RBA area: Number of blocks = 5 leaves no room for the 6 control blocks"},
      {{.dev_blocks = 64, .img_blocks = 16, .pages_per_block = 8},
       {2, 13, 48, 16},
       553,
       "Image blks fewer than UBA start plus RBA blks"},
      {{.dev_blocks = 64, .img_blocks = 64, .main_words = 1024, .spare_words = 32},
       {2, 13, 48, 16},
       553,
       "A page of 1024 main and 32 spare bytes does not hold the large page composition (2048 "
       "main and 64 spare bytes)"},
      {{.dev_blocks = 64, .img_blocks = 64, .spare_words = 8, .bus_width = 16},
       {2, 13, 48, 16},
       553,
       "A page of 1024 main and 16 spare bytes does not hold the control pages (32 spare "
       "bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(c.g);
    Configure(h, c.a);
    h.ExpectError([&] { h.Create(kId); }, c.error, c.text);
  }
  // Pages without spare values.
  for (u32 words : {256u, 4096u}) {
    // Create accepts these page sizes; the error comes only in Scan, when the control pages are
    // built.
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .main_words = words, .spare_words = 64});
    Configure(h, kAreas);
    h.Create(kId);
    h.ExpectError([&] { h.Scan({}); }, 552,
                  words == 256 ? "Under development." : "Not defined spare area.");
  }
  // 128 listed blocks or more: the map does not hold them; the socket fails.
  SchemeHarness h({.dev_blocks = 512, .img_blocks = 512, .max_bad = 200});
  Configure(h, {0, 13, 300, 212});
  h.Create(kId);
  std::vector<u32> many;
  // Blocks 20 to 147 are 128 entries, all in the unlocked area. The reserved area still has 212 -
  // 6 = 206 blocks for replacements, so the map page is the limit: four leading bytes leave 508 of
  // 512, or 127 entries of four bytes.
  for (u32 b = 20; b < 148; ++b) many.push_back(b);
  // Scan returns false because the host's default answer lets the run go on with the other
  // sockets.
  ASSERT_FALSE(h.Scan({{{}, many, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("Map table is too small for 128 blocks on DUT2 \n"));
  EXPECT_EQ(h.host().socket_fails().back().mask, 2u);
  const auto& x = h.as<BBMgr_GBBM2_PIA_RFS121>();
  // The failed socket's map page stays blank at 0xFF, while socket 0, which has no bad blocks,
  // still gets its page written.
  EXPECT_EQ(x.unlockedBmpPage[1][0], 0xFF);
  EXPECT_EQ(x.unlockedBmpPage[0][0], 0xFE);
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{}, many, {}, {}}}));
}

}  // namespace
