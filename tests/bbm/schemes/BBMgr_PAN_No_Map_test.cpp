// The PAN No Map scheme: the boot area by page geometry, replacements from the top of the boot
// area without a map, and the checks.
#include "bbm/schemes/BBMgr_PAN_No_Map.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;

constexpr u32 kPan = 127;
// 2048-word pages of 64 pages: a boot area of 512 blocks with a reserve of 32 (480 to 511). An
// image of eight blocks keeps the programmed part small.
const Geometry kGeo{.dev_blocks = 1024,
                    .img_blocks = 8,
                    .pages_per_block = 64,
                    .max_bad = 40,
                    .main_words = 2048,
                    .spare_words = 64};

std::vector<u32> Moved(const std::vector<std::pair<u32, u32>>& moved) {
  std::vector<u32> v(8);
  std::iota(v.begin(), v.end(), 0u);
  for (auto [b, r] : moved) v[b] = r;
  return v;
}

TEST(PanNoMapScheme, ReplacementsFromTheTopOfTheBootArea) {
  SchemeHarness h(kGeo);
  auto& x = h.Create(kPan);
  // Blocks 480 up to the device's end are deselected, with no BlockSelectDone.
  const auto& sel = h.BlockSelectLog();
  ASSERT_EQ(sel.size(), 1024u - 480u);
  EXPECT_EQ(sel.front(), "1:480:0");
  EXPECT_EQ(sel.back(), "1:1023:0");
  // Two bad blocks; a bad top block; a run of bad reserve blocks; bad blocks past the image and
  // past the boot area.
  h.ExpectLayout({{{{}, {5, 7}, {5, 511}, {1, 509, 510, 511, 600}}},
                  {{Moved({}), Moved({{5, 511}, {7, 510}}), Moved({{5, 510}}), Moved({{1, 508}})}},
                  Layout::kTranslates});
  u32 phys[4] = {};
  x.BlockNumTranslate(511, phys);
  EXPECT_EQ(phys[2], 511u);  // a reserve block keeps its own number in the map
  h.ExpectError([&] { x.BlockNumTranslate(512, phys); }, 40, "");
  EXPECT_TRUE(h.host().socket_fails().empty());

  SchemeHarness all({.dev_blocks = 1024,
                     .img_blocks = 1024,
                     .pages_per_block = 64,
                     .main_words = 2048,
                     .spare_words = 64});
  EXPECT_EQ(all.Construct(kPan).NumBlocksProgGet(), 480u);
  EXPECT_EQ(all.scheme().NumBlocksReadGet(), 480u);
}

TEST(PanNoMapScheme, BootAreaByGeometry) {
  struct Case {
    u32 main_words, pages, boot, reserve;
  };
  for (const Case c : {Case{512, 32, 1024, 32}, Case{2048, 64, 512, 32}, Case{4096, 64, 256, 16}}) {
    SchemeHarness h({.dev_blocks = 2048,
                     .img_blocks = 2048,
                     .pages_per_block = c.pages,
                     .main_words = c.main_words,
                     .spare_words = c.main_words / 32});
    h.Construct(kPan);
    auto& x = h.as<BBMgrPAN_No_Map>();
    EXPECT_EQ(x.m_bootBlocks, c.boot);
    EXPECT_EQ(x.m_reserveBlocks, c.reserve);
  }
  for (auto [words, pages] : {std::pair<u32, u32>{1024, 64}, {2048, 32}}) {
    SchemeHarness h({.pages_per_block = pages, .main_words = words, .spare_words = words / 32});
    h.ExpectError([&] { h.Construct(kPan); }, 40,
                  "Device with these parameters is not found in table");
  }
  // The reserve needs the whole boot area on the device.
  SchemeHarness small({.dev_blocks = 511,
                       .img_blocks = 8,
                       .pages_per_block = 64,
                       .main_words = 2048,
                       .spare_words = 64});
  small.ExpectError([&] { small.Create(kPan); }, 553, "Boot area exceeds device size.");
}

TEST(PanNoMapScheme, TooManyBadBlocks) {
  SchemeHarness h(kGeo);
  h.Create(kPan);
  // 33 bad blocks, one past the boot area: the socket fails, and its map is still built.
  std::vector<u32> bad(32);
  std::iota(bad.begin(), bad.end(), 100u);
  bad.push_back(700);
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{}, bad, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("Too many bad blocks in SKT3 (33 bad blks)"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(131, phys);
  EXPECT_EQ(phys[1], 480u);
  // A replacement falling below the reserve is an error.
  SchemeHarness r(kGeo);
  r.Create(kPan);
  std::vector<u32> many(33);
  std::iota(many.begin(), many.end(), 1u);
  many.back() = 511;  // 32 user blocks and a bad reserve block
  r.ExpectError([&] { r.Scan({{many, {}, {}, {}}}); }, 40, "Too many bad blocks in Device");
}

}  // namespace
