// The Monahans relocation scheme: replacements counted down from the reserved area's top, the
// table page of block 0 with its ECC, the options and the checks.
#include "bbm/schemes/BBMgr_Monahans.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "relocation_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using Bytes = std::vector<u8>;

constexpr u32 kMon = 108;
using relocation::kGeo;
using relocation::Moved;

void Reserve(SchemeHarness& h, u32 blocks = 16) {
  h.host().set_param("MON: Number of Reserved blocks", blocks);
}

// The table page, with the Monahans code of each 512 bytes on request.
Bytes TablePage(const Geometry& g, const Bytes& image, u32 reserved,
                const relocation::Entries& entries, bool ecc) {
  const Bytes page = relocation::TablePage(g, image, reserved, entries);
  return ecc ? relocation::WithMonahansEcc(g, page) : page;
}

TEST(MonahansScheme, ReplacementsPerSocket) {
  SchemeHarness h(kGeo);
  Reserve(h);
  auto& x = h.Create(kMon);
  EXPECT_EQ(x.NumBlocksProgGet(), 8u);
  // The top 16 blocks are deselected.
  std::vector<std::string> sel;
  for (u32 b = 1008; b < 1024; ++b) sel.push_back("1:" + std::to_string(b) + ":0");
  sel.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), sel);
  // A bad block in the reserved area is stepped over; blocks 5, 9, 30 take 1023, 1022, 1021;
  // a run of bad reserved blocks pushes the replacement below it.
  h.ExpectLayout(
      {{{{}, {5, 1023}, {5, 7, 30}, {2, 1022, 1023}}},
       {{Moved({}), Moved({{5, 1022}}), Moved({{5, 1023}, {7, 1022}}), Moved({{2, 1021}})}},
       Layout::kTranslates});
  const auto dev = h.Program();
  const Bytes image = h.ImagePage(0, 63);
  EXPECT_EQ(dev[0].at({0, 63}), TablePage(kGeo, image, 16, {}, false));
  EXPECT_EQ(dev[1].at({0, 63}), TablePage(kGeo, image, 16, {{5, 1022}, {1023, 0xFFFF}}, false));
  EXPECT_EQ(dev[2].at({0, 63}),
            TablePage(kGeo, image, 16, {{5, 1023}, {7, 1022}, {30, 1021}}, false));
  EXPECT_EQ(dev[3].at({0, 63}),
            TablePage(kGeo, image, 16, {{2, 1021}, {1022, 0xFFFF}, {1023, 0xFFFF}}, false));
  EXPECT_EQ(dev[1].at({0, 40}), h.ImagePage(0, 40));  // without the option the image's own
  EXPECT_EQ(dev[1].at({1022, 3}), h.ImagePage(5, 3));
  // Image block 1 never moves; reading back gives the image, with the table in its page.
  u32 phys[4] = {};
  x.BlockNumTranslate(1, phys);
  EXPECT_EQ(phys[3], 1u);
  Bytes want = h.image();
  const Bytes t = TablePage(kGeo, image, 16, {{5, 1023}, {7, 1022}, {30, 1021}}, false);
  std::copy(t.begin(), t.end(), want.begin() + 63 * kGeo.page_bytes());
  EXPECT_TRUE(h.ReadBack(2, dev) == want);
}

TEST(MonahansScheme, TableEccAndForcedErasedPages) {
  for (u8 width : {8, 16}) {
    SCOPED_TRACE(int{width});
    Geometry g = kGeo;
    if (width == 16) g.bus_width = 16, g.main_words = 1024, g.spare_words = 32;
    SchemeHarness h(g);
    Reserve(h, 20);
    h.host().set_param("Spare area", 1);
    h.host().set_param("MON: Force filling FF to reserved bad block tables", 1);
    h.Create(kMon);
    ASSERT_FALSE(h.Scan({{{3}, {}, {}, {}}}));
    const auto dev = h.Program();
    EXPECT_EQ(dev[0].at({0, 63}), TablePage(g, h.ImagePage(0, 63), 20, {{3, 1023}}, true));
    for (u32 p = 40; p < 63; ++p) EXPECT_EQ(dev[0].count({0, p}), 0u) << p;
    EXPECT_EQ(dev[0].at({0, 39}), h.ImagePage(0, 39));
  }
}

TEST(MonahansScheme, ReservedAreaBelowTheDevicesEnd) {
  // The area is 984 to 999; the top 16 blocks of the device are still the ones deselected.
  SchemeHarness h(kGeo);
  Reserve(h);
  h.host().set_param("MON: Next Block of Reserved Area", 1000);
  h.Create(kMon);
  EXPECT_EQ(h.BlockSelectLog().front(), "1:1008:0");
  h.ExpectLayout(
      {{{{5, 999}, {}, {}, {}}}, {{Moved({{5, 998}}), Moved({}), Moved({}), Moved({})}}});
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({0, 63}),
            TablePage(kGeo, h.ImagePage(0, 63), 16, {{5, 998}, {999, 0xFFFF}}, false));
}

TEST(MonahansScheme, TooManyBadBlocksFailTheSocketAlone) {
  SchemeHarness h(kGeo);
  Reserve(h);
  auto& x = h.Create(kMon);
  std::vector<u32> bad(17);
  std::iota(bad.begin(), bad.end(), 1u);
  EXPECT_FALSE(h.Scan({{bad, {4}, {}, {}}}));
  EXPECT_TRUE(
      h.host().log_contains("Found too many bad blocks: 17, on DUT4, max allowed is 16 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}}));
  // The failed socket has no replacements, the others keep theirs.
  u32 phys[4] = {};
  x.BlockNumTranslate(17, phys);
  EXPECT_EQ(phys[0], 17u);
  x.BlockNumTranslate(4, phys);
  EXPECT_EQ(phys[1], 1023u);
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{bad, {}, {}, {}}}));
}

TEST(MonahansScheme, InitializeChecks) {
  struct Case {
    const char* text;
    Geometry g;
    std::vector<std::pair<const char*, u32>> params;
  };
  Geometry small_page = kGeo;
  small_page.main_words = 512, small_page.spare_words = 16;
  Geometry big_page = kGeo;
  big_page.main_words = 4096;  // 64 spare bytes: the table ECC of 8 sectors does not fit
  const std::vector<Case> cases = {
      {"Only Large page devices supportted by this BBM now", small_page, {}},
      {"Missed Special Feature 'MON: Number of Reserved blocks'", kGeo, {}},
      {"the value of 'MON: Number of Reserved blocks' is over range!",
       kGeo,
       {{"MON: Number of Reserved blocks", 1025}}},
      // 4 + 4 x 511 = 2048 bytes: the table would fill the main area.
      {"No Enough space for the BB table\n", kGeo, {{"MON: Number of Reserved blocks", 511}}},
      {"the value of 'MON: Next Block of Reserved Area' is over range!",
       kGeo,
       {{"MON: Number of Reserved blocks", 16}, {"MON: Next Block of Reserved Area", 1025}}},
      // The area 7 to 22 would hold image block 7.
      {"the value of 'MON: Next Block of Reserved Area' is over range!",
       kGeo,
       {{"MON: Number of Reserved blocks", 16}, {"MON: Next Block of Reserved Area", 23}}},
      {"Spare area layout: relocation table ECC does not fit a page of 4096 main and 64 spare "
       "bytes",
       big_page,
       {{"MON: Number of Reserved blocks", 16}, {"Spare area", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(c.g);
    for (auto [name, v] : c.params) h.host().set_param(name, v);
    h.ExpectError([&] { h.Create(kMon); }, 553, c.text);
  }
  SchemeHarness fits(kGeo);
  Reserve(fits, 510);  // 2044 bytes
  fits.host().set_param("MON: Next Block of Reserved Area", 518);
  EXPECT_EQ(fits.Create(kMon).NumBlocksProgGet(), 8u);

  SchemeHarness mem(kGeo);
  Reserve(mem);
  mem.Construct(kMon);
  mem.host().fail_alloc_after(8);
  mem.ExpectError([&] { mem.scheme().Initialize(); }, 553, "No Enough memory allocated\n");
  mem.Destroy();
  EXPECT_EQ(mem.host().outstanding_allocations(), 0u);

  SchemeHarness range(kGeo);
  Reserve(range);
  auto& x = range.Create(kMon);
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  ImagePageInfo info = range.Window();
  range.ExpectError([&] { x.PageDataGet(8, 0, mode, data, info); }, 40, "");
  range.ExpectError([&] { x.PageDataGet(0, 64, mode, data, info); }, 40, "");
}

}  // namespace
