// "Multiple Parition Skip for MLC" (ID 153): gap selection, per-socket window maps, the mark list
// shaped by host parameters, blank pages left erased by a program job, and the layout checks.
#include "bbm/schemes/BBMgr_SkipMPF_MLC.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gap_cases.h"
#include "platform/ose/ose.h"

namespace {

using bbmtest::SchemeHarness;

constexpr u32 kMlcMpf = 153;
constexpr u32 kProgramJob = 3;

TEST(SkipMpfMlcScheme, GapSelection) { gapcases::ExpectGapSelection(kMlcMpf, "QMP Partition"); }

TEST(SkipMpfMlcScheme, WindowMapsAndShortWindows) {
  gapcases::ExpectWindowMaps(kMlcMpf, "QMP Partition");
}

TEST(SkipMpfMlcScheme, LayoutErrors) { gapcases::ExpectLayoutErrors(kMlcMpf, "QMP Partition"); }

TEST(SkipMpfMlcScheme, MarkListByBusAndParameters) {
  struct Case {
    const char* what;
    u32 main_words;
    u8 bus;
    std::vector<std::pair<std::string, u32>> params;
    std::vector<std::pair<u32, u16>> set;
  };
  const std::vector<Case> cases = {
      {"16-bit, 256 words, valid at 3, masks 2",
       256,
       16,
       {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 3}, {"Bad Block Mark Masks", 2}},
       {{0, 5}, {3, 5}, {5, 5}}},
      {"8-bit, not valid", 2048, 8, {{"Bad Block Marker Offset", 3}}, {{0, 3}}},
      {"8-bit small page, not valid", 512, 8, {}, {{0, 3}, {5, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(
        {.dev_blocks = 16, .img_blocks = 16, .main_words = c.main_words, .bus_width = c.bus});
    partcases::SetParts(h, {}, 16);
    for (const auto& [name, v] : c.params) h.host().set_param(name, v);
    BadBlockMgr& x = h.Create(kMlcMpf);
    EXPECT_TRUE(x.HasSpecialBBmark());
    std::vector<u16> want(64, 0);
    want[63] = 15;
    for (const auto& [pos, code] : c.set) want[pos] = code;
    const u16* got = x.GetSpecialBBmark();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::vector<u16>(got, got + 64), want);
  }
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16});
  partcases::SetParts(h, {}, 16);
  h.host().set_param("Special BB Mark Valid", 1);
  h.host().set_param("Bad Block Marker Offset", 64);
  h.ExpectError([&] { h.Create(kMlcMpf); }, 553,
                "Bad Block Marker Offset gives entry 64, outside the special bad block mark list "
                "of 64 entries");
}

TEST(SkipMpfMlcScheme, BlankPagesAreNotProgrammedByAProgramJob) {
  SchemeHarness h(
      {.dev_blocks = 32, .img_blocks = 32, .max_bad = 4, .main_words = 32, .spare_words = 4});
  const u32 pb = h.geometry().page_bytes();
  auto page = [&](u32 blk, u32 p) {
    return h.image().begin() + std::ptrdiff_t{blk * h.geometry().pages_per_block + p} * pb;
  };
  std::fill_n(page(3, 1), pb, u8{0xFF});  // blank
  std::fill_n(page(4, 2), pb, u8{0xFF});  // blank but for its last spare byte
  *(page(4, 2) + pb - 1) = 0xFE;
  partcases::SetParts(h, {{2, 10, 6}}, 16);
  h.Create(kMlcMpf);
  ASSERT_FALSE(h.Scan({{{}, {2}, {}, {}}}));
  h.host().job_op = kProgramJob;
  ose::console_clear();
  auto dev = h.Program();
  EXPECT_EQ(ose::console_text(), "Page Skip on Blk = 3, Page = 1\n");
  for (u32 s = 0; s < 4; ++s) {
    const u32 blk3 = s == 1 ? 4 : 3;
    EXPECT_EQ(dev[s].count({blk3, 1}), 0u) << s;
    EXPECT_EQ(dev[s].at({blk3, 0}), h.ImagePage(3, 0)) << s;
    EXPECT_EQ(dev[s].at({blk3 + 1, 2}), h.ImagePage(4, 2)) << s;
  }
  // Another job (program and verify) programs the blank page.
  h.host().job_op = 10;
  dev = h.Program();
  EXPECT_EQ(dev[0].at({3, 1}), h.ImagePage(3, 1));
}

}  // namespace
