// The file-system-style scheme: replacements from the reserved area, the map in page 0 of
// block 0, translation and the geometry checks.
#include "bbm/schemes/BBMgr_FS.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;

constexpr u32 kFS = 11;
// 64 blocks with an allowance of 4: the reserved area is blocks 60 to 63.
const Geometry kGeo{.dev_blocks = 64, .img_blocks = 60, .max_bad = 4};

std::vector<u32> Identity(u32 n) {
  std::vector<u32> v(n);
  std::iota(v.begin(), v.end(), 0u);
  return v;
}

// `map` with the image blocks of `moved` going to their replacements.
std::vector<u32> With(std::vector<u32> map, const std::vector<std::pair<u32, u32>>& moved) {
  for (auto [block, repl] : moved) map[block] = repl;
  return map;
}

// Page 0 of block 0 as the format states it: the image's first 8 bytes, then 4 bytes per
// (bad block, replacement) pair, then 0xFF.
std::vector<u8> ExpectedPage0(const std::vector<u8>& image_page,
                              const std::vector<std::pair<u32, u32>>& pairs, bool big_endian) {
  std::vector<u8> v(image_page.begin(), image_page.begin() + 8);
  auto put = [&](u32 x) {
    const u8 lo = static_cast<u8>(x & 0xFF);
    const u8 hi = static_cast<u8>((x >> 8) & 0xFF);
    if (big_endian)
      v.insert(v.end(), {hi, lo});
    else
      v.insert(v.end(), {lo, hi});
  };
  for (auto [bad, repl] : pairs) {
    put(bad);
    put(repl);
  }
  v.resize(image_page.size(), 0xFF);
  return v;
}

TEST(FsScheme, InitializeLogsTheAreas) {
  SchemeHarness h(kGeo);
  h.host().set_image_size(1000);
  auto& x = h.Create(kFS);
  EXPECT_EQ(h.host().log(), (std::vector<std::string>{
                                "Bad blocking scheme = File System style", "No image page get.\n",
                                "m_usRBAStartNo=60, m_usRBABlkAmount=4", "m_usUBAStartNo=0",
                                "Max user data size = 126720 bytes"}));
  EXPECT_EQ(x.NumBlocksProgGet(), 60u);
  EXPECT_EQ(x.NumBlocksReadGet(), 60u);
  EXPECT_EQ(x.m_needed_good_start, 0u);
  EXPECT_EQ(x.m_needed_good_size, 1u);
  EXPECT_EQ(x.Initialize(), 1000u);  // a second Initialize reuses the buffers
  EXPECT_EQ(h.host().outstanding_allocations(), 8u);
  h.Destroy();
  EXPECT_EQ(h.host().outstanding_allocations(), 0u);
}

TEST(FsScheme, ImageLargerThanTheUserAreaIsRefused) {
  SchemeHarness h(kGeo);
  h.host().set_image_size(126721);
  // The size check is the framework's.
  bbmtest::ExpectHostError([&] { h.Create(kFS); }, 41,
                           "User data image size exceeds maximum available size (126721 bytes "
                           "provided, 126720 bytes max)",
                           kBadBlockMgrFile);
}

TEST(FsScheme, MapPageAndTranslationPerSocket) {
  SchemeHarness h(kGeo);
  h.Create(kFS);
  // Socket 1: bad 5 and the first reserved block: 5 takes 61, and 60 itself takes 62.
  const bbmtest::SocketLists bad = {{{}, {5, 60}, {7, 9}, {62}}};
  h.ExpectLayout({bad,
                  {{Identity(60), With(Identity(60), {{5, 61}}),
                    With(Identity(60), {{7, 60}, {9, 61}}), Identity(60)}},
                  Layout::kTranslates});
  const auto map = h.Translation(64);
  EXPECT_EQ(map[1][60], 62u);
  EXPECT_EQ(map[3][62], 60u);
  EXPECT_EQ(map[0][60], 64u);  // at or beyond the reserved area's start: past it

  const auto dev = h.Program();
  const auto page0 = h.ImagePage(0, 0);
  const std::vector<std::vector<std::pair<u32, u32>>> pairs = {
      {}, {{5, 61}, {60, 62}}, {{7, 60}, {9, 61}}, {{62, 60}}};
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(dev[s].at({0, 0}), ExpectedPage0(page0, pairs[s], false));
  // The image block meant for a bad block lands in its replacement; other pages are the image's.
  EXPECT_EQ(dev[1].at({61, 2}), h.ImagePage(5, 2));
  EXPECT_EQ(dev[1].count({5, 2}), 0u);
  EXPECT_EQ(dev[3].at({0, 1}), h.ImagePage(0, 1));
  // Reading back goes to the replacements and gives the image, with the map in page 0.
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    std::vector<u8> want = h.image();
    const auto p0 = ExpectedPage0(page0, pairs[s], false);
    std::copy(p0.begin(), p0.end(), want.begin());
    EXPECT_TRUE(h.ReadBack(s, dev) == want);
  }
}

TEST(FsScheme, SixteenBitNumbersFollowTheHostsLaneOrder) {
  for (bool option : {false, true}) {
    SCOPED_TRACE(option);
    SchemeHarness h({.dev_blocks = 600,
                     .img_blocks = 4,
                     .max_bad = 4,
                     .main_words = 256,
                     .spare_words = 8,
                     .bus_width = 16});
    h.host().set_option(8, option);
    h.Create(kFS);
    ASSERT_FALSE(h.Scan({{{0x123}, {}, {}, {}}}));
    const auto dev = h.Program();
    // Option 8 off on a 16-bit bus: high byte first.
    EXPECT_EQ(dev[0].at({0, 0}), ExpectedPage0(h.ImagePage(0, 0), {{0x123, 596}}, !option));
  }
  SchemeHarness h8({.dev_blocks = 600, .img_blocks = 4, .max_bad = 4});
  h8.Create(kFS);
  ASSERT_FALSE(h8.Scan({{{0x123}, {}, {}, {}}}));
  EXPECT_EQ(h8.Program()[0].at({0, 0}), ExpectedPage0(h8.ImagePage(0, 0), {{0x123, 596}}, false));
}

TEST(FsScheme, BadBlockZeroFailsTwice) {
  SchemeHarness h(kGeo);
  h.Create(kFS);
  h.host().socket_fail_policy = [](const host::SocketFailRecord& r) { return r.data == 1; };
  EXPECT_TRUE(h.Scan({{{}, {}, {0, 8}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 0}}));
  EXPECT_TRUE(h.host().log_contains("Block 0 is bad on Skt2"));
  EXPECT_TRUE(h.host().log_contains("Block 0 for map table is bad on DUT3."));
  // The map is built all the same; with block 0 replaced, it travels with image block 0. The
  // host took the failed socket out; it comes back here to show what the scheme gives it.
  h.SetActiveSockets(0xF);
  const auto dev = h.Program();
  EXPECT_EQ(dev[2].at({60, 0}), ExpectedPage0(h.ImagePage(0, 0), {{0, 60}, {8, 61}}, false));
}

TEST(FsScheme, ReplacementsRunningPastTheDeviceFailTheSocket) {
  SchemeHarness h(kGeo);
  h.Create(kFS);
  // The whole reserved area is bad on socket 1: no replacement exists for any of them.
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{}, {60, 61, 62, 63}, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains(
      "Reserved block array too small, too many bad blocks, need:8 blocks on DUT2 \n"));
  // One good reserved block too few: still refused, never a block past the device.
  SchemeHarness h2(kGeo);
  h2.Create(kFS);
  EXPECT_FALSE(h2.Scan({{{}, {3, 61, 62, 63}, {}, {}}}));
  EXPECT_EQ(h2.host().socket_fails().size(), 1u);
  const auto map = h2.Translation(60);
  EXPECT_LT(map[1][3], 64u);
}

TEST(FsScheme, MapThatDoesNotFitPageZeroFailsTheSocket) {
  // 16-byte pages hold the image's 8 bytes and two map entries.
  SchemeHarness h(
      {.dev_blocks = 64, .img_blocks = 8, .max_bad = 4, .main_words = 12, .spare_words = 4});
  h.Create(kFS);
  EXPECT_FALSE(h.Scan({{{3, 4}, {3, 4, 5}, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains(
      "Reserved block array too small, too many bad blocks, need:3 blocks on DUT2 \n"));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({0, 0}), ExpectedPage0(h.ImagePage(0, 0), {{3, 60}, {4, 61}}, false));
}

TEST(FsScheme, GeometryChecks) {
  struct Case {
    const char* text;
    Geometry g;
  };
  const std::vector<Case> cases = {
      {"Image blks exceed device blks", {.dev_blocks = 64, .img_blocks = 65, .max_bad = 4}},
      {"UBA area exceeds device size.", {.dev_blocks = 0, .img_blocks = 0, .max_bad = 0}},
      // An allowance beyond the device wraps the reserved area's start around.
      {"RBA area exceeds device size.", {.dev_blocks = 64, .img_blocks = 10, .max_bad = 65}},
      {"UBA start block is in RBA area.", {.dev_blocks = 64, .img_blocks = 10, .max_bad = 64}},
  };
  for (const auto& c : cases) {
    SchemeHarness h(c.g);
    h.ExpectError([&] { h.Create(kFS); }, 553, c.text);
  }
}

TEST(FsScheme, AllocationFailures) {
  for (auto [n, text] : {std::pair<u32, const char*>{1, "Allocation of FS map Failed."},
                         {2, "Allocation of FS map page 0 Failed."},
                         {7, "Allocation of FS map Failed."}}) {
    SchemeHarness h(kGeo);
    h.Construct(kFS);
    h.host().fail_alloc_after(n);
    h.ExpectError([&] { h.scheme().Initialize(); }, 553, text);
    h.Destroy();
    EXPECT_EQ(h.host().outstanding_allocations(), 0u);
  }
}

}  // namespace
