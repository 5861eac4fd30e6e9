// "Infinion Multiple Partitions style" (ID 136): gap selection, per-socket window maps, the
// fixed mark record for large pages and the layout checks.
#include "bbm/schemes/BBMgr_InfinionMPF.h"

#include <gtest/gtest.h>

#include "gap_cases.h"

namespace {

constexpr u32 kInfinion = 136;

TEST(InfinionMpfScheme, GapSelection) { gapcases::ExpectGapSelection(kInfinion, "IMP Partition"); }

TEST(InfinionMpfScheme, WindowMapsAndShortWindows) {
  gapcases::ExpectWindowMaps(kInfinion, "IMP Partition");
}

TEST(InfinionMpfScheme, LayoutErrors) { gapcases::ExpectLayoutErrors(kInfinion, "IMP Partition"); }

TEST(InfinionMpfScheme, MarkRecordForLargePages) {
  // Positions in `set` carry a mark code and `end` is where the code 15 follows them. They differ
  // by bus width: 52, 53 and 54 on the 8-bit bus, 26, 27 and 28 on the 16-bit one.
  struct Case {
    u32 main_words;
    u8 bus;
    bool has;
    std::vector<std::pair<u32, u16>> set;
    u32 end;
  };
  // The 512-word page reports no special mark, yet its record is still expected to be filled
  // exactly like that of the 2048-word page.
  for (const Case& c : {Case{2048, 8, true, {{0, 3}, {52, 3}, {53, 3}}, 54},
                        Case{512, 8, false, {{0, 3}, {52, 3}, {53, 3}}, 54},
                        Case{1024, 16, true, {{0, 1}, {26, 1}, {27, 1}}, 28}}) {
    SCOPED_TRACE(c.main_words);
    bbmtest::SchemeHarness h(
        {.dev_blocks = 16, .img_blocks = 16, .main_words = c.main_words, .bus_width = c.bus});
    partcases::SetParts(h, {}, 16, 1, "IMP Partition");
    BadBlockMgr& x = h.Create(kInfinion);
    EXPECT_EQ(x.HasSpecialBBmark(), c.has);
    // 55 entries reach just up to the highest end position, 54. All of them are compared, so on
    // the 16-bit bus the entries 29 to 54 behind the end code must be 0 as well.
    std::vector<u16> want(55, 0);
    for (const auto& [pos, code] : c.set) want[pos] = code;
    want[c.end] = 15;
    const u16* got = x.GetSpecialBBmark();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::vector<u16>(got, got + 55), want);
  }
  bbmtest::SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .bus_width = 32});
  partcases::SetParts(h, {}, 16, 1, "IMP Partition");
  h.ExpectError([&] { h.Create(kInfinion); }, 553,
                "device data width specified niether 16 nor 8!?");
}

}  // namespace
