// The HiFFS scheme: boot, data and map-copy translation per socket, the map tables with their
// replacements, the map pages byte for byte (checksum and codes computed here), the block
// selection, the boot-area check and the settings and devices it refuses.
#include "bbm/schemes/BBMgr_HiFFS_ADI.h"

#include <gtest/gtest.h>

#include <string>

#include "bbm/ecc/position_parity.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Bytes = std::vector<u8>;

constexpr u32 kId = 163;
constexpr u32 kNone = 0xFFFFFFFFu;
const Geometry kGeo{.dev_blocks = 2048,
                    .img_blocks = 2048,
                    .pages_per_block = 2,
                    .max_bad = 40,
                    .main_words = 512,
                    .spare_words = 16};

void Settings(SchemeHarness& h, u32 version = 0, u32 boot = 4) {
  h.host().set_param("HiFFS Version", version);
  h.host().set_param("BootCode SizeBlock", boot);
}

// Per socket: boot map, data blocks in place but for `repl`, the map copies on `copies`.
std::vector<u32> Map(const std::vector<u32>& boot, const std::map<u32, u32>& repl,
                     const std::vector<u32>& copies) {
  std::vector<u32> m(2008);
  for (u32 b = 0; b < 8; ++b) m[b] = b < boot.size() ? boot[b] : kNone;
  for (u32 b = 8; b < 2006; ++b) m[b] = repl.count(b) ? repl.at(b) : b;
  m[2006] = copies[0];
  m[2007] = copies[1];
  return m;
}

// Map page 0 of a copy as the format lays it out: sector, then 0xFF, spare codes.
Bytes MapPage(const Geometry& g, u32 sequence, const std::vector<u32>& table) {
  Bytes p(g.page_bytes(), 0xFF);
  auto put = [&](u32 at, u32 v) {
    for (u32 i = 0; i < 4; ++i) p[at + i] = static_cast<u8>(v >> (8 * i));
  };
  put(0, 0x5DB3C70E);
  put(4, sequence);
  put(8, 0);
  for (u32 j = 0; j < 120; ++j) put(12 + 4 * j, j < table.size() ? table[j] : kNone);
  std::fill(p.begin() + 492, p.begin() + 508, 0);
  u32 sum = 0;
  for (u32 w = 0; w < 127; ++w) sum += load_le32(&p[4 * w]);
  put(508, sum);
  const u32 main = g.main_words * g.word_bytes();
  XsrEcc512(p.data(), &p[main + 8], g.word_bytes());
  p[main + 14] = 0x00;
  return p;
}

std::vector<u32> Table(std::map<u32, u32> at) {
  std::vector<u32> t(42, 0x00FFFFFF);
  t[0] = t[1] = 0x00FFFFFC;
  for (auto [i, v] : at) t[i] = v;
  return t;
}

TEST(HiffsScheme, AreasSelectionAndCounts) {
  SchemeHarness h(kGeo);
  Settings(h);
  BadBlockMgr& x = h.Create(kId);
  auto& s = h.as<BBMgr_ADI_HiFFS>();
  EXPECT_EQ(s.m_MapTableNumBlocks, 2u);
  EXPECT_EQ(s.m_dwRBAStartBlk, 2006u);
  EXPECT_EQ(s.m_dwDataBlocks, 2006u);
  EXPECT_EQ(x.NumBlocksProgGet(), 2008u);
  EXPECT_EQ(h.BlockSelectLog(),
            (std::vector<std::string>{"1:4:0", "1:5:0", "1:6:0", "1:7:0", "done", "1:2006:1",
                                      "0:2006:1", "1:2007:1", "0:2007:1", "done"}));
  EXPECT_EQ(x.NumWordsProgPerPageGet(3, 0), 528u);
}

TEST(HiffsScheme, ReplacementsMapCopiesAndTheirTables) {
  SchemeHarness h(kGeo);
  Settings(h);
  h.Create(kId);
  // Socket 0 clean; 1: 100 takes 2047; 2: 2047 is passed over, 100 takes 2046; 3: boot block 2
  // bad, the first map block bad (both copies move up, 2006 itself takes 2047).
  h.ExpectLayout({{{{}, {100}, {100, 2047}, {2, 2006}}},
                  {{Map({0, 1, 2, 3, 4, 5, 6}, {}, {2006, 2007}),
                    Map({0, 1, 2, 3, 4, 5, 6}, {{100, 2047}}, {2006, 2007}),
                    Map({0, 1, 2, 3, 4, 5, 6}, {{100, 2046}}, {2006, 2007}),
                    Map({0, 1, 3, 4, 5, 6, 7}, {}, {2007, 2008})}}});
  const auto dev = h.Program();
  const std::vector<std::vector<u32>> tables = {
      Table({}), Table({{41, 100}}), Table({{41, 0x00FFFFF9}, {40, 100}}),
      Table({{0, 0x00FFFFF9}, {1, 0x00FFFFFC}, {2, 0x00FFFFFC}, {41, 2006}})};
  const u32 copies[4][2] = {{2006, 2007}, {2006, 2007}, {2006, 2007}, {2007, 2008}};
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    for (u32 c = 0; c < 2; ++c) {
      EXPECT_EQ(dev[s].at({copies[s][c], 0}), MapPage(kGeo, c, tables[s])) << c;
      // Page 1 holds no entries: the blank page.
      EXPECT_EQ(dev[s].at({copies[s][c], 1}), Bytes(kGeo.page_bytes(), 0xFF));
    }
  }
  EXPECT_EQ(
      Bytes(dev[1].at({2006, 0}).begin() + 12 + 4 * 41, dev[1].at({2006, 0}).begin() + 16 + 4 * 41),
      (Bytes{0x64, 0x00, 0x00, 0x00}));
  // Logical boot blocks 4 to 7 are not programmed (the host's selection).
  EXPECT_EQ(dev[3].count({5, 0}), 0u);
  EXPECT_EQ(dev[3].at({4, 0}), h.ImagePage(3, 0));
}

TEST(HiffsScheme, ReplacementsPassOverTheMapCopies) {
  // 31 bad blocks from the RBA's start push the copies to 2037 and 2038; eight data blocks take
  // 2047 .. 2040 and 2006 takes 2039; 2007's candidate would be the copy on 2038: the copies are
  // passed over (their entries stay map blocks) and below them only bad RBA blocks are left.
  SchemeHarness h(kGeo);
  Settings(h);
  h.Create(kId);
  std::vector<u32> bad;
  std::map<u32, u32> repl;
  for (u32 b = 100; b < 108; ++b) bad.push_back(b), repl[b] = 2047 - (b - 100);
  for (u32 b = 2006; b < 2037; ++b) bad.push_back(b);
  const std::vector<u32> boot = {0, 1, 2, 3, 4, 5, 6};
  h.ExpectLayout({{{bad, {}, {}, {}}},
                  {{Map(boot, repl, {2037, 2038}), Map(boot, {}, {2006, 2007}),
                    Map(boot, {}, {2006, 2007}), Map(boot, {}, {2006, 2007})}}});
  std::vector<u32> table(42, 0x00FFFFF9);
  table[31] = table[32] = 0x00FFFFFC;
  table[33] = 2006;
  for (u32 i = 34; i < 42; ++i) table[i] = 100 + (41 - i);
  EXPECT_EQ(h.Program()[0].at({2037, 0}), MapPage(kGeo, 0, table));
}

TEST(HiffsScheme, MapPagesOnA16BitBus) {
  for (bool host_swaps : {false, true}) {
    SCOPED_TRACE(host_swaps);
    Geometry g = kGeo;
    g.bus_width = 16, g.main_words = 256, g.spare_words = 8;
    SchemeHarness h(g);
    h.host().set_option(8, host_swaps);
    Settings(h);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({}));
    Bytes want = MapPage(g, 1, Table({}));
    if (!host_swaps)
      for (u32 i = 0; i + 1 < want.size(); i += 2) std::swap(want[i], want[i + 1]);
    EXPECT_EQ(h.Program()[0].at({2007, 0}), want);
  }
}

TEST(HiffsScheme, TooManyBadBootBlocks) {
  struct Case {
    std::vector<u32> bad;
    bool answer;
    bool stops;
    size_t fails;
  };
  for (const Case& c : {Case{{1, 2, 3, 5}, true, false, 0}, Case{{1, 2, 3, 5, 7}, true, false, 1},
                        Case{{1, 2, 3, 5, 7}, false, true, 1}}) {
    SCOPED_TRACE(c.bad.size());
    SchemeHarness h(kGeo);
    Settings(h);
    h.host().socket_fail_answer = c.answer;
    h.Create(kId);
    EXPECT_EQ(h.Scan({{{}, c.bad, {}, {}}}), c.stops);
    EXPECT_EQ(h.host().socket_fails().size(), c.fails);
    EXPECT_EQ(h.host().log_contains("There are too many bad blocks in boot partition on the "
                                    "device need:4 blocks of padding on DUT3 \n"),
              c.fails == 1);
  }
}

TEST(HiffsScheme, SettingsAndDevicesItRefuses) {
  struct Case {
    Geometry g;
    u32 version, boot;
    const char* text;
  };
  Geometry small_image = kGeo;
  small_image.img_blocks = 2000;
  Geometry big_image = kGeo;
  big_image.img_blocks = 2049;
  Geometry tiny_page = kGeo;
  tiny_page.main_words = 256, tiny_page.spare_words = 8;
  const Case cases[] = {
      {kGeo, 0, 8, "BootCode SizeBlock = 8 exceeds the 7 boot blocks"},
      {kGeo, 2009, 4, "RBA area exceeds device size."},
      {kGeo, 2001, 4, "HiFFS Version = 2001 puts the RBA start inside the 8 boot blocks"},
      {small_image, 0, 4, "Image blks 2000 differ from device blks 2048"},
      {big_image, 0, 4, "Image blks exceed device blks"},
      {tiny_page, 0, 4, "Page Size is not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(c.g);
    Settings(h, c.version, c.boot);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  SchemeHarness fits(kGeo);
  Settings(fits, 2000, 7);
  EXPECT_EQ(fits.Create(kId).NumBlocksProgGet(), 2008u);
  SchemeHarness missing(kGeo);
  missing.host().set_param("HiFFS Version", 0);
  missing.ExpectError([&] { missing.Create(kId); }, 553, "Missing parameter: BootCode SizeBlock");
}

}  // namespace
