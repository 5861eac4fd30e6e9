// The language-group Voicemate2 layout: its chain of single, pairs and quadruples, the groups
// up to the device end, the two fixed tables and the language count.
#include "bbm/schemes/BBMgr_Voicemate2_1.h"

#include <gtest/gtest.h>

#include "voicemate2_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;

constexpr u32 kId = 65;
constexpr u32 kDev = 2048;  // four groups at 456, 854, 1252 and 1650
const bbmtest::Geometry kGeo = vm2cases::Geometry(kDev);
const u32 kUnit = vm2cases::Unit(kGeo);
const char kCount[] = "Voicemate2 - language cnt";

// Socket 0: the first quadruple broken; 1: the first pair; 3: group 0's first block.
const SocketLists kBad = {{{82}, {66}, {}, {456}}};

std::vector<u32> Tables(u32 groups) {
  std::vector<u32> t = {80, 84};
  for (u32 g = 0; g < groups; ++g)
    for (u32 pos : {0u, 1u, 68u}) t.push_back(kDev - 398 * groups + 398 * g + pos);
  return t;
}

std::vector<u8> TableImage(SchemeHarness& h) {
  std::vector<u8> img = vm2cases::ImageWithBlankBlocks(h, Tables(4));
  vm2cases::PutWord(img, kGeo, 80, 0, 10 * kUnit);
  vm2cases::PutWord(img, kGeo, 84, 4, 86 * kUnit + 1);
  vm2cases::PutWord(img, kGeo, 456, 20, 460 * kUnit);
  return img;
}

std::map<u32, u32> CleanEntries() {
  std::map<u32, u32> e = {{0, 1},    {1, 65},   {2, 65},   {3, 66},   {16, 80},
                          {17, 80},  {18, 84},  {19, 84},  {20, 88},  {21, 88},
                          {22, 129}, {23, 129}, {24, 385}, {25, 385}, {26, 449}};
  for (u32 j = 2; j <= 7; ++j) e[2 * j] = e[2 * j + 1] = 64 + 2 * j;
  for (u32 g = 0; g < 4; ++g) {
    const u32 start = 456 + 398 * g;
    vm2cases::GroupEntries(e, g, start, start, start + 2, start + 68, start + 69);
  }
  return e;
}

TEST(Voicemate2Languages, ChainGroupsAndPages) {
  SchemeHarness h(kGeo);
  h.host().set_param(kCount, 4);
  h.SetImage(TableImage(h));
  h.Create(kId);
  ASSERT_FALSE(h.Scan(kBad));
  EXPECT_EQ(h.as<BBMgr_Voicemate2_1>().m_language_cnt, 4u);
  struct Case {
    u32 block;
    std::array<u32, 4> phys;
  };
  const std::vector<Case> cases = {
      {64, {64, 64, 64, 64}},           {65, {65, 65, 65, 65}},      {66, {66, 67, 66, 66}},
      {67, {67, 68, 67, 67}},           {79, {79, 80, 79, 79}},      {80, {83, 81, 80, 80}},
      {83, {86, 84, 83, 83}},           {84, {87, 85, 84, 84}},      {87, {90, 88, 87, 87}},
      {88, {128, 128, 128, 128}},       {129, {129, 129, 129, 129}}, {448, {448, 448, 448, 448}},
      {455, {455, 455, 455, 455}},  // the last block of the data area
      {456, {456, 456, 456, 457}},  // group 0's first pair
      {457, {457, 457, 457, 458}},      {458, {458, 458, 458, 459}}, {460, {460, 460, 460, 461}},
      {2047, {2047, 2047, 2047, 2047}},
  };
  const auto map = h.Translation();
  for (const Case& c : cases)
    for (u32 s = 0; s < 4; ++s) EXPECT_EQ(map[s][c.block], c.phys[s]) << c.block << " on " << s;

  h.AllowTwice("the clamped ends of the areas take every image block that does not fit");
  const auto dev = h.Program();
  std::array<std::map<u32, u32>, 4> e;
  e.fill(CleanEntries());
  e[0][17] = 83;
  e[0][18] = e[0][19] = 87;
  e[0][20] = e[0][21] = 91;
  e[1][3] = 67;
  for (u32 j = 2; j <= 7; ++j) e[1][2 * j] = e[1][2 * j + 1] = 65 + 2 * j;
  e[1][16] = e[1][17] = 81;
  e[1][18] = e[1][19] = 85;
  e[1][20] = e[1][21] = 89;
  e[3][100] = 457;
  e[3][101] = 459;
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(dev[s].at({0, 0}), vm2cases::ManagementPage(kGeo, e[s], kBad[s]));
    // The fixed tables: block 80's addresses go to r8 + 2, block 84's to r9 + 2.
    const u32 t80 = map[s][82], t84 = map[s][86];
    std::map<u32, u32> w80 = {{0, t80 * kUnit}}, w84;
    if (t84 != 86) w84[4] = t84 * kUnit + 1;
    const auto codes = [](const std::map<u32, u32>& w) {
      std::map<u32, u32> c;
      for (auto [o, v] : w) c[o] = vm2cases::CodeOf(v);
      return c;
    };
    EXPECT_EQ(dev[s].at({map[s][80], 0}), vm2cases::PatchedPage(h, 80, 0, w80));
    EXPECT_EQ(dev[s].at({map[s][81], 0}), vm2cases::PatchedPage(h, 81, 0, codes(w80)));
    EXPECT_EQ(dev[s].at({map[s][84], 0}), vm2cases::PatchedPage(h, 84, 0, w84));
    EXPECT_EQ(dev[s].at({map[s][85], 0}), vm2cases::PatchedPage(h, 85, 0, codes(w84)));
    std::map<u32, u32> wg;
    if (s == 3) wg[20] = 461 * kUnit;
    EXPECT_EQ(dev[s].at({map[s][456], 0}), vm2cases::PatchedPage(h, 456, 0, wg));
    EXPECT_EQ(dev[s].at({map[s][458], 0}), vm2cases::PatchedPage(h, 458, 0, codes(wg)));
  }
}

TEST(Voicemate2Languages, FiveGroups) {
  const bbmtest::Geometry g = vm2cases::Geometry(2600);
  SchemeHarness h(g);
  h.host().set_param(kCount, 5);
  std::vector<u8> img = vm2cases::ImageWithBlankBlocks(h, {80, 84});
  for (u32 grp = 0; grp < 5; ++grp)
    for (u32 pos : {0u, 1u, 68u})
      std::memset(&img[std::size_t{610 + 398 * grp + pos} * vm2cases::BlockBytes(g)], 0xFF,
                  vm2cases::BlockBytes(g));
  h.SetImage(img);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({}));
  const auto map = h.Translation();
  EXPECT_EQ(map[0][609], 609u);
  EXPECT_EQ(map[0][610], 610u);
  EXPECT_EQ(h.as<BBMgr_Voicemate2_1>().m_vm.GroupStart(h.scheme(), 4), 2202u);
}

TEST(Voicemate2Languages, LanguageCountAndDeviceSize) {
  struct Case {
    std::optional<u32> count;
    u32 blocks;
    const char* text;
  };
  const std::vector<Case> cases = {
      {std::nullopt, kDev, "Missing parameter: Voicemate2 - language cnt"},
      {3, kDev, "Parameter out of range: Voicemate2 - language cnt "},
      {6, kDev, "Parameter out of range: Voicemate2 - language cnt "},
      {5, 2438, "Voicemate2 layout needs 2439 blocks, the device has 2438"},
      {4, 2040, "Voicemate2 layout needs 2041 blocks, the device has 2040"},
  };
  for (const Case& c : cases) {
    SchemeHarness h(vm2cases::Geometry(c.blocks));
    if (c.count) h.host().set_param(kCount, *c.count);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
}

}  // namespace
