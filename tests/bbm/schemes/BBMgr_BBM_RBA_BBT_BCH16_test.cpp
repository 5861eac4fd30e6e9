// "RBA BBT BCH16": the three regions per socket (boot blocks dropped, program blocks replaced
// from the top, table blocks skipping up), the raw table page byte for byte against a
// reference built from the format, the socket failures with the host's answer, and the errors.
#include "bbm/schemes/BBMgr_BBM_RBA_BBT_BCH16.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/ose/ose.h"
#include "rba_bch16_page.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using host::SocketFailRecord;
using rba_bch16::Bytes;
using rba_bch16::Links;

constexpr u32 kId = 0x15E;
constexpr auto kMisc = AlgorithmTypes::DEV_OP_MISC;
const bbmtest::Geometry kGeo{.dev_blocks = 1024,
                             .img_blocks = 1024,
                             .pages_per_block = 4,
                             .max_bad = 24,
                             .main_words = 2048,
                             .spare_words = 64};

bbmtest::Geometry WithImage(u32 blocks) {
  bbmtest::Geometry g = kGeo;
  g.img_blocks = blocks;
  return g;
}

// Image blocks 0 .. count - 1 in place, then the given exceptions.
std::vector<u32> Map(u32 count, const std::map<u32, u32>& moved) {
  std::vector<u32> m(count);
  for (u32 j = 0; j < count; ++j) m[j] = j;
  for (const auto& [from, to] : moved) m[from] = to;
  return m;
}

std::vector<u32> Range(u32 from, u32 to) {
  std::vector<u32> r;
  for (u32 b = from; b <= to; ++b) r.push_back(b);
  return r;
}

TEST(RbaBbtBch16, RegionsPerSocket) {
  const struct {
    const char* what;
    SocketLists bad;
    std::array<std::map<u32, u32>, 4> moved;
  } cases[] = {
      {"no bad blocks", {}, {}},
      {"boot, program and reserve blocks; a table block; boot blocks 5..12; block 0",
       {{{3, 40, 500, 1022, 1023}, {1002}, Range(5, 12), {0, 40, 41}}},
       {{{{3, 0}, {40, 1021}, {500, 1020}},
         {{1002, 1003}, {1003, 1004}},
         {{5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 0}},
         {{40, 1023}, {41, 1022}}}}},
      // The pool passes over its bad blocks; a bad table block moves the second table up and
      // the pool's bottom with it.
      {"chains and tables",
       {{{33, 34, 1023, 1021}, {1003, 999}, {31, 32, 1001}, {}}},
       {{{{33, 1022}, {34, 1020}},
         {{1003, 1004}, {999, 1023}},
         {{31, 0}, {32, 1023}, {1001, 1022}},
         {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    if (!c.bad[3].empty() && c.bad[3][0] == 0)
      h.AllowBadTarget("block 0 is written where it is bad: the boot ROM starts there");
    h.Create(kId);
    SocketLists map;
    for (u32 s = 0; s < 4; ++s) map[s] = Map(1004, c.moved[s]);
    h.ExpectLayout({c.bad, map, bbmtest::Layout::kTranslates});
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
}

TEST(RbaBbtBch16, TablePagesByteForByte) {
  SchemeHarness h(kGeo);
  h.AllowBadTarget("block 0 is written where it is bad: the boot ROM starts there");
  h.Create(kId);
  const SocketLists bad = {{{3, 40, 500, 1022, 1023}, {}, {0, 5, 6, 31, 1002}, {40, 1023}}};
  ose::console_clear();
  ASSERT_FALSE(h.Scan(bad));
  const bbmtest::Devices dev = h.Program();

  // The record's example: four links, boot block 3, and its first chunk's code as given.
  const Bytes page0 =
      rba_bch16::RawPage({{40, 1023}, {1023, 1022}, {1022, 1021}, {500, 1020}}, {3});
  const Bytes swaps = {0x00, 0x00, 0x50, 0xA4, 0x00, 0x00, 0xFE, 0xAB, 0x00, 0x00, 0xFE,
                       0xAB, 0x00, 0x00, 0xFC, 0xAB, 0x00, 0x00, 0xFC, 0xAB, 0x00, 0x00,
                       0xFA, 0xAB, 0x00, 0x00, 0xE8, 0xA7, 0x00, 0x00, 0xF8, 0xAB};
  EXPECT_EQ(Bytes(page0.begin() + 28, page0.begin() + 60), swaps);
  EXPECT_EQ(
      Bytes(page0.begin() + 1024, page0.begin() + 1052),
      Bytes({0x75, 0x2A, 0xAD, 0xA9, 0x67, 0xB5, 0x92, 0x9C, 0x30, 0x36, 0xEE, 0x15, 0x73, 0xDB,
             0x5C, 0x58, 0x1B, 0xD6, 0x1A, 0x64, 0x7B, 0x80, 0x6D, 0x3F, 0x51, 0x01, 0xF5, 0x7D}));
  EXPECT_EQ(
      Bytes(page0.begin() + 2084, page0.end()),
      Bytes({0xFB, 0xF8, 0x5F, 0xEB, 0x91, 0x84, 0xEB, 0x5B, 0x43, 0x0C, 0x3D, 0x11, 0xAC, 0x95,
             0x86, 0x80, 0x36, 0x84, 0x95, 0xC7, 0xBF, 0x1B, 0x42, 0x9A, 0x57, 0x61, 0xC2, 0x7E}));
  const Bytes empty = rba_bch16::RawPage({}, {});
  EXPECT_EQ(
      Bytes(empty.begin() + 1024, empty.begin() + 1052),
      Bytes({0xEF, 0x0A, 0xDA, 0xDF, 0x86, 0xE8, 0x5F, 0x82, 0xCA, 0xB2, 0xDA, 0xFF, 0x9C, 0x79,
             0x11, 0x8A, 0xB0, 0xB1, 0x70, 0x68, 0x2F, 0xCB, 0x26, 0xAE, 0x32, 0x20, 0xB7, 0x31}));

  const struct {
    Bytes page;
    u32 tables[2];
  } want[] = {{page0, {1002, 1003}},
              {empty, {1002, 1003}},
              {rba_bch16::RawPage({}, {0, 5, 6, 31}), {1003, 1004}},
              {rba_bch16::RawPage({{40, 1023}, {1023, 1022}}, {}), {1002, 1003}}};
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    for (u32 t : want[s].tables) {
      for (u32 page = 0; page < 2; ++page) {
        const auto it = dev[s].find({t, page});
        ASSERT_NE(it, dev[s].end()) << t << ":" << page;
        EXPECT_EQ(it->second, want[s].page) << t << ":" << page;
      }
      // The rest of a table block is left erased.
      EXPECT_EQ(dev[s].count({t, 2}) + dev[s].count({t, 3}), 0u);
    }
  }
  // Dropped boot blocks: nothing of them anywhere, block 0 holds image block 0 only, and each
  // is named once per block on the console.
  EXPECT_EQ(dev[0].count({3, 0}), 0u);
  for (u32 page = 0; page < 4; ++page) EXPECT_EQ(dev[0].at({0, page}), h.ImagePage(0, page));
  EXPECT_EQ(dev[2].count({5, 0}) + dev[2].count({31, 3}), 0u);
  EXPECT_EQ(dev[2].at({0, 0}), h.ImagePage(0, 0));
  const std::string console = ose::console_text();
  for (const char* line :
       {"   Drop Block 3, Skt 4\n", "   Drop Block 5, Skt 2\n", "   Drop Block 31, Skt 2\n"})
    EXPECT_NE(console.find(line), std::string::npos) << line;
  EXPECT_EQ(console.find("Drop Block 0,"), std::string::npos);
}

TEST(RbaBbtBch16, ShortImages) {
  // The table blocks are the image's last two; the pool reaches down to just above them.
  SchemeHarness h(WithImage(100));
  h.Create(kId);
  const SocketLists bad = {{{98}, {}, {}, {}}};
  SocketLists map;
  map[0] = Map(100, {{98, 99}, {99, 100}});
  for (u32 s = 1; s < 4; ++s) map[s] = Map(100, {});
  h.ExpectLayout({bad, map, bbmtest::Layout::kTranslates});
  const bbmtest::Devices dev = h.Program();
  EXPECT_EQ(dev[0].at({100, 1}), rba_bch16::RawPage({}, {}));
  EXPECT_EQ(dev[1].at({98, 0}), rba_bch16::RawPage({}, {}));
  EXPECT_EQ(dev[1].count({98, 2}), 0u);

  // Ten blocks: the table blocks lie in the boot region.
  SchemeHarness small(WithImage(10));
  small.Create(kId);
  SocketLists m10;
  m10[0] = Map(10, {{3, 0}, {8, 9}, {9, 10}});
  for (u32 s = 1; s < 4; ++s) m10[s] = Map(10, {});
  small.ExpectLayout({{{{3, 8}, {}, {}, {}}}, m10});
}

// The socket failures, each with the host going on and with the host stopping.
TEST(RbaBbtBch16, SocketFailures) {
  std::vector<u32> pool_used = Range(1004, 1022);  // one good pool block left
  pool_used.insert(pool_used.begin(), {40, 41});
  std::vector<u32> chain = Range(1004, 1023);  // 40 -> 1023 -> ... -> 1003: 21 links
  chain.insert(chain.begin(), 40);
  const struct {
    const char* what;
    u32 image;
    SocketLists bad;
    std::vector<SocketFailRecord> fails;
    const char* log = nullptr;
  } cases[] = {
      {"aligned group of eight boot blocks",
       1024,
       {{{}, Range(8, 15), {}, Range(24, 31)}},
       {{kMisc, 0xA, 0, 1}}},
      {"eight bad boot blocks across two groups", 1024, {{Range(4, 11), {}, {}, {}}}, {}},
      // The second table block would then pass the device's end.
      {"no two good blocks below the last from P - 2",
       1024,
       {{{}, {}, Range(1002, 1022), {}}},
       {{kMisc, 4, 0, 4144}, {kMisc, 4, 0, 0xDEAD}}},
      {"the pool runs down to the table blocks",
       1024,
       {{pool_used, {}, {}, {}}},
       {{kMisc, 1, 0, 0xDEAD}}},
      {"a twenty-first link", 500, {{{}, chain, {}, {}}}, {{kMisc, 2, 0, 1}}},
      {"more bad blocks than the list holds",
       500,
       {{{}, {}, {}, Range(600, 625)}},
       {{kMisc, 8, 0, 1}},
       "Too many bad blocks on Skt1, need:26 blocks"},
      {"an image of one block",
       1,
       {},
       {{kMisc, 1, 0, 4144}, {kMisc, 2, 0, 4144}, {kMisc, 4, 0, 4144}, {kMisc, 8, 0, 4144}}},
  };
  for (const auto& c : cases) {
    for (bool go_on : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (go_on ? ", host goes on" : ", host stops"));
      SchemeHarness h(WithImage(c.image));
      h.Create(kId);
      h.host().socket_fail_answer = go_on;
      EXPECT_EQ(h.Scan(c.bad), !go_on && !c.fails.empty());
      std::vector<SocketFailRecord> want = c.fails;
      if (!go_on && want.size() > 1) want.resize(1);
      EXPECT_EQ(h.host().socket_fails(), want);
      if (c.log) {
        ASSERT_FALSE(h.host().log().empty());
        EXPECT_EQ(h.host().log().back(), c.log);
      }
      // The sockets left are programmed by the layout's rules (the strict checks hold).
      if (go_on) h.Program();
    }
  }
}

TEST(RbaBbtBch16, Errors) {
  {
    SchemeHarness h(bbmtest::Geometry{.dev_blocks = 512, .main_words = 2048, .spare_words = 64});
    h.ExpectError([&] { h.Create(kId); }, 553, "Obly Support device block = 1024\r\n");
  }
  for (const auto& [main, spare] : {std::pair<u32, u32>{2048, 128}, {512, 16}, {4096, 64}}) {
    bbmtest::Geometry g = kGeo;
    g.main_words = main;
    g.spare_words = spare;
    SchemeHarness h(g);
    h.ExpectError([&] { h.Create(kId); }, 553, "This BBM only (2048+64)*1024, 8bit.");
  }
  // Reads run to the image's end; a block beyond the device has no place.
  SchemeHarness h(WithImage(1100));
  h.Create(kId);
  ASSERT_FALSE(h.Scan({}));
  EXPECT_EQ(h.scheme().NumBlocksReadGet(), 1100u);
  u32 phys[4];
  h.scheme().BlockNumTranslate(1023, phys);
  EXPECT_EQ(phys[0], 1023u);
  h.ExpectError([&] { h.scheme().BlockNumTranslate(1024, phys); }, 40, "");
  // The two table blocks are selected for programming at Initialize.
  EXPECT_EQ(h.BlockSelectLog(), (std::vector<std::string>{"1:1002:1", "1:1003:1", "done"}));
}

}  // namespace
