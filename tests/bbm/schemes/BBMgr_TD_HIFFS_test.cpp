// "MTK_MTD_MP" (ID 214): identity layout, user-area bad blocks written to the top of the
// reserved tail, the two BBM map blocks on the tail's first good blocks with their sectors.
#include "bbm/schemes/BBMgr_TD_HIFFS.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "image_pages.h"
#include "platform/ose/ose.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
constexpr u32 kId = 214;

bbmtest::Geometry Geo(u32 img = 1024) {
  return {.dev_blocks = 1024, .img_blocks = img, .pages_per_block = 2, .max_bad = 20};
}

// What a tail block holds, for the sector's entry of it.
enum class Tail { kUnused, kMap, kBad };
struct Replaced {
  u32 block;  // the bad block written to this tail block
};

// The BBM map sector as the format gives it, from the tail's contents (tail block k -> what it
// holds; unnamed blocks of the tail are unused, k >= 22 has no tail block), then the rest of a
// 528-byte page erased. The sum is computed here word by word.
std::vector<u8> Sector(u8 flag, const std::map<u32, Tail>& kinds,
                       const std::map<u32, Replaced>& repl) {
  std::vector<u8> p(528, 0xFF);
  const u8 sig[] = {0x0E, 0xC7, 0xB3, 0x5D};
  std::copy(sig, sig + 4, p.begin());
  p[4] = flag;
  std::fill(p.begin() + 5, p.begin() + 12, 0);
  for (u32 k = 0; k < 120; ++k) {
    u8* e = &p[12 + 4 * k];
    if (k >= 22) continue;  // FF FF FF FF
    e[3] = 0;
    const auto kind = kinds.find(k);
    if (kind != kinds.end()) e[0] = kind->second == Tail::kMap ? 0xFC : 0xF9;
    const auto r = repl.find(k);
    if (r != repl.end()) {
      e[0] = static_cast<u8>(r->second.block);
      e[1] = static_cast<u8>(r->second.block >> 8);
      e[2] = static_cast<u8>(r->second.block >> 16);
    }
  }
  std::fill(p.begin() + 492, p.begin() + 508, 0);
  u32 sum = 0;
  for (u32 w = 0; w < 127; ++w) sum += load_le32(&p[4 * w]);
  store_le32(&p[508], sum);
  return p;
}

std::vector<u32> Identity(u32 n, const std::map<u32, u32>& moved) {
  std::vector<u32> m(n);
  for (u32 k = 0; k < n; ++k) m[k] = moved.count(k) ? moved.at(k) : k;
  return m;
}

TEST(TdHiffsScheme, InitializeReservesTheMapBlocksAndLeavesTheTailOut) {
  SchemeHarness h(Geo());
  ose::console_clear();
  h.Create(kId);
  EXPECT_EQ(ose::console_text().find("BBMgr_TD_HIFFS: ctor\n"), 0u);
  EXPECT_TRUE(h.host().log_contains(
      "The two sectors(#1003, #1002) of sector table are reserved as 'BBM map blocks' and there "
      "should be empty in your data file\n"));
  std::vector<std::string> log = {"1:1003:1", "1:1002:1", "done"};
  for (u32 b = 1004; b < 1024; ++b) log.push_back("1:" + std::to_string(b) + ":0");
  log.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), log);
}

// The stated cases, one per socket: none; 10 and 300; 10, 1002 and 1023 (the map blocks move
// up, the replacement passes over 1023); 10 and the top three blocks.
TEST(TdHiffsScheme, ReplacementsAndSectors) {
  SchemeHarness h(Geo());
  h.Create(kId);
  const SocketLists bad = {{{}, {10, 300}, {10, 1002, 1023}, {10, 1021, 1022, 1023}}};
  const std::vector<std::map<u32, u32>> moved = {{{1003, 1003}, {1002, 1002}},
                                                 {{10, 1023}, {300, 1022}},
                                                 {{10, 1022}, {1003, 1004}, {1002, 1003}},
                                                 {{10, 1020}}};
  SocketLists map;
  for (u32 s = 0; s < 4; ++s) map[s] = Identity(1024, moved[s]);
  h.ExpectLayout({bad, map});
  auto& x = h.as<BBMgr_TD_HIFFS>();
  EXPECT_EQ(x.tailStart, 1002u);
  EXPECT_EQ(x.m_Map_PhyBlk_2[2], 1003u);
  EXPECT_EQ(x.m_Map_PhyBlk_1[2], 1004u);

  const std::map<u32, Tail> maps01 = {{0, Tail::kMap}, {1, Tail::kMap}};
  const std::vector<std::map<u32, Tail>> kinds = {
      maps01,
      maps01,
      {{0, Tail::kBad}, {1, Tail::kMap}, {2, Tail::kMap}, {21, Tail::kBad}},
      {{0, Tail::kMap}, {1, Tail::kMap}, {19, Tail::kBad}, {20, Tail::kBad}, {21, Tail::kBad}}};
  const std::vector<std::map<u32, Replaced>> repl = {
      {}, {{21, {10}}, {20, {300}}}, {{20, {10}}}, {{18, {10}}}};
  const bbmtest::Devices dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const std::vector<u8> two = Sector(1, kinds[s], repl[s]);
    std::vector<u8> one = two;
    one[4] = 0;
    store_le32(&one[508], load_le32(&two[508]) - 1);
    EXPECT_TRUE(dev[s].at({map[s][1002], 0}) == two);
    EXPECT_TRUE(dev[s].at({map[s][1003], 0}) == one);
  }
  // The stated sums of the sector without bad blocks.
  const std::vector<u8> none = Sector(1, maps01, {});
  EXPECT_EQ(load_le32(&none[508]), 0x73B3C691u);
  // Pages 1 of the map blocks and every other programmed block are image pages.
  imagepages::ExpectImagePages(
      h, map, dev, [](u32 b, u32 p) { return b >= 1004 || (b >= 1002 && p == 0); }, {2, 2, 2, 2});
}

// A shorter image moves the map image blocks down with it; the tail stays at the device's end.
TEST(TdHiffsScheme, ShortImage) {
  SchemeHarness h(Geo(1000));
  h.Create(kId);
  auto& x = h.as<BBMgr_TD_HIFFS>();
  EXPECT_EQ(x.mapImageBlock1, 979u);
  EXPECT_EQ(x.mapImageBlock2, 978u);
  EXPECT_EQ(h.BlockSelectLog(), (std::vector<std::string>{"1:979:1", "1:978:1", "done"}));
  h.ExpectLayout(
      {bbmtest::Same({5}), bbmtest::Same(Identity(1000, {{5, 1023}, {979, 1003}, {978, 1002}}))});
}

TEST(TdHiffsScheme, Limits) {
  SchemeHarness many({.dev_blocks = 1024, .img_blocks = 1024, .max_bad = 121});
  many.ExpectError([&] { many.Create(kId); }, 553, "Too many bad block allowed");
  EXPECT_TRUE(many.host().log_contains(
      "ERROR: ONLY 120 bad blocks at maximum supported!, but currently m_blk_bad_max = #121\n"));
  SchemeHarness small(
      {.dev_blocks = 1024, .img_blocks = 1024, .max_bad = 20, .main_words = 256, .spare_words = 8});
  small.ExpectError([&] { small.Create(kId); }, 553,
                    "BBM map sector needs 512 data bytes, the page has 256");
  SchemeHarness tiny({.dev_blocks = 1024, .img_blocks = 10, .max_bad = 20});
  tiny.ExpectError([&] { tiny.Create(kId); }, 553,
                   "BBM map blocks: 10 image blocks and 1024 device blocks cannot hold the "
                   "reserved tail of 22 blocks");
}

}  // namespace
