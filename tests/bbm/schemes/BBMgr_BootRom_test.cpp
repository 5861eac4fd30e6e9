// The Boot ROM relocation scheme: the reserved area from its features, replacements counted
// down or up, the table page with its BCH parity on both bus widths, and the areas it refuses.
#include "bbm/schemes/BBMgr_BootRom.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "relocation_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using relocation::Bytes;
using relocation::kGeo;
using relocation::Moved;
using relocation::TablePage;
using Params = std::vector<std::pair<const char*, u32>>;

constexpr u32 kBootRom = 225;

TEST(BootRomScheme, ReservedAreaAndDirection) {
  Geometry g1000 = kGeo;
  g1000.dev_blocks = 1000;
  struct Case {
    const char* what;
    Geometry g;
    Params params;
    std::vector<u32> bad;
    relocation::Entries table;
  };
  const std::vector<Case> cases = {
      {"top down from the device's end",
       kGeo,
       {{"RBA area: Number of blocks", 20}},
       {5, 1023},
       {{5, 1022}, {1023, 0xFFFF}}},
      // The area starts at 2 % of the device below its end whatever the count says.
      {"bottom up from 980",
       g1000,
       {{"RBA area: Number of blocks", 20}, {"Reserved block direction", 0}},
       {5, 981},
       {{5, 980}, {981, 0xFFFF}}},
      {"bottom up from 900",
       kGeo,
       {{"RBA area: Number of blocks", 50},
        {"RBA area: Start block", 900},
        {"Reserved block direction", 2}},
       {5, 901},
       {{5, 900}, {901, 0xFFFF}}},
      {"top down inside 900 .. 949",
       kGeo,
       {{"RBA area: Number of blocks", 50}, {"RBA area: Start block", 900}},
       {5, 949},
       {{5, 948}, {949, 0xFFFF}}},
      {"a start too high for the count leaves the end at the device's",
       kGeo,
       {{"RBA area: Number of blocks", 50}, {"RBA area: Start block", 1000}},
       {5},
       {{5, 1023}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.g);
    for (auto [name, v] : c.params) h.host().set_param(name, v);
    h.Create(kBootRom);
    // The top of the device is deselected wherever the area lies.
    const u32 count = c.params[0].second;
    EXPECT_EQ(h.BlockSelectLog().front(), "1:" + std::to_string(c.g.dev_blocks - count) + ":0");
    const u32 repl = c.table[0].second;
    h.ExpectLayout(
        {{{{}, c.bad, {}, {}}}, {{Moved({}), Moved({{5, repl}}), Moved({}), Moved({})}}});
    const auto dev = h.Program();
    const Bytes page = dev[1].at({0, 63});
    Bytes want = TablePage(c.g, h.ImagePage(0, 63), count, c.table);
    std::copy(page.begin() + 2048 + 32, page.begin() + 2048 + 62, want.begin() + 2048 + 32);
    EXPECT_EQ(page, want);
  }
}

TEST(BootRomScheme, TablePageAlwaysCarriesItsParity) {
  for (const Geometry& g : {kGeo, relocation::Wide()}) {
    SCOPED_TRACE(g.bus_width);
    SchemeHarness h(g);
    h.host().set_param("RBA area: Number of blocks", 20);
    h.host().set_param("Spare area", 0);
    h.host().set_param("MON: Force filling FF to reserved bad block tables", 1);
    h.Create(kBootRom);
    ASSERT_FALSE(h.Scan({{{1}, {}, {}, {}}}));
    const auto dev = h.Program();
    const Bytes page = dev[0].at({0, 63});
    // Computed over the page as it stands, on both widths.
    EXPECT_TRUE(relocation::IsBootRomParity(page.data(), relocation::StoredBootRomParity(g, page)));
    Bytes want = TablePage(g, h.ImagePage(0, 63), 20, {{1, 1023}});
    std::copy(page.begin() + 2048 + 32, page.begin() + 2048 + 62, want.begin() + 2048 + 32);
    EXPECT_EQ(page, want);
    // The pages before the table page are always the image's.
    EXPECT_EQ(dev[0].at({0, 40}), h.ImagePage(0, 40));
  }
}

TEST(BootRomScheme, InitializeChecks) {
  Geometry big = kGeo;
  big.main_words = 4096;
  struct Case {
    const char* text;
    Geometry g;
    Params params;
  };
  const std::vector<Case> cases = {
      {"Missed Special Feature 'RBA area: Number of blocks'", kGeo, {}},
      {"the value of 'RBA area: Number of blocks' is over range!",
       kGeo,
       {{"RBA area: Number of blocks", 1025}}},
      {"No Enough space for the BB table\n", kGeo, {{"RBA area: Number of blocks", 511}}},
      // The area 4 .. 53 would take the image's own blocks 4 to 7.
      {"the value of 'RBA area: Start block' is over range!",
       kGeo,
       {{"RBA area: Number of blocks", 50}, {"RBA area: Start block", 4}}},
      // Bottom-up from 1000, 50 replacements would run past the device.
      {"the value of 'RBA area: Start block' is over range!",
       kGeo,
       {{"RBA area: Number of blocks", 50},
        {"RBA area: Start block", 1000},
        {"Reserved block direction", 0}}},
      // Bottom-up from the default start 1004 (2 %), 30 blocks pass the end.
      {"the value of 'Reserved block direction' is over range!",
       kGeo,
       {{"RBA area: Number of blocks", 30}, {"Reserved block direction", 0}}},
      {"Spare area layout: relocation table BCH parity does not fit a page of 4096 main and 64 "
       "spare bytes",
       big,
       {{"RBA area: Number of blocks", 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(c.g);
    for (auto [name, v] : c.params) h.host().set_param(name, v);
    h.ExpectError([&] { h.Create(kBootRom); }, 553, c.text);
  }
}

}  // namespace
