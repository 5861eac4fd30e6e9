// The Datalight FlashFX Pro 3.0 scheme: the reserved area, the map copies and replacements per
// socket, the map pages byte for byte, the host checks and the geometry errors.
#include "bbm/schemes/BBMgr_Datalight_v3.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "flashfx_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using Bytes = std::vector<u8>;
using ffxcases::kBad;
using ffxcases::kCopy;
using ffxcases::Map;
using ffxcases::PageOf;

constexpr u32 kDL3 = 76;
// 512 blocks: the reserve is 512 x 24 / 1024 = 12 blocks (500 to 511), 500 user blocks.
const Geometry kSmall{.dev_blocks = 512, .img_blocks = 512, .pages_per_block = 2, .max_bad = 40};
// 2048 blocks of 4 pages of 2048 + 64 bytes: the reserve is 48 blocks (2000 to 2047).
const Geometry kLarge{.dev_blocks = 2048,
                      .img_blocks = 2048,
                      .pages_per_block = 4,
                      .max_bad = 40,
                      .main_words = 2048,
                      .spare_words = 64};

// The map page of the whole device; `code` is the 32-bit block-size code before its parity bit.
Bytes MapPage(const Geometry& g, u32 uba, u32 code, u32 rba, u32 copy,
              const std::vector<u32>& entries) {
  return ffxcases::MapPage(g, ffxcases::DeviceHeader(uba, code, rba), copy, entries);
}

TEST(Datalight3Scheme, LayoutPerSocket) {
  SchemeHarness h(kSmall);
  auto& x = h.Create(kDL3);
  EXPECT_EQ(x.m_blk_bad_max, 12u);
  EXPECT_EQ(h.BlockSelectLog(), (std::vector<std::string>{"1:500:1", "1:501:1", "done"}));
  // None; two user blocks; a bad top block (the copies move down) with a bad user block; bad
  // reserved blocks among the replacements. The block after the copies lies past the device.
  h.ExpectLayout({{{{}, {5, 7}, {5, 511}, {3, 4, 505, 509}}},
                  {{Map(500, {}, 510), Map(500, {{5, 509}, {7, 508}}, 510),
                    Map(500, {{5, 508}}, 509), Map(500, {{3, 508}, {4, 507}}, 510)}},
                  Layout::kError40});
  EXPECT_TRUE(h.host().log_contains("RBA area bad blocks - Skt:3 Index:2"));
  EXPECT_TRUE(h.host().log_contains("RBA area bad blocks - Skt:3 Index:6"));
  EXPECT_TRUE(h.host().log_contains("RBA area bad blocks - Skt:2 Index:0"));
  EXPECT_TRUE(h.host().socket_fails().empty());
  // A shorter image: fewer user blocks, the copies stay at the top; blocks between the image and
  // the reserve are left alone, and a bad one still takes a reserved block.
  SchemeHarness s({.dev_blocks = 512, .img_blocks = 400, .pages_per_block = 2, .max_bad = 40});
  s.Create(kDL3);
  s.ExpectLayout({bbmtest::Same({5, 450}), bbmtest::Same(Map(388, {{5, 509}}, 510))});
  EXPECT_EQ(s.BlockSelectLog(), (std::vector<std::string>{"1:388:1", "1:389:1", "done"}));
}

TEST(Datalight3Scheme, MapPagesOfTheWholeDevice) {
  SchemeHarness h(kLarge);
  auto& x = h.Create(kDL3);
  EXPECT_EQ(x.m_blk_bad_max, 48u);
  ASSERT_FALSE(h.Scan({{{}, {5, 2047}, {}, {}}}));
  auto& d = h.as<BBMgrDatalight_v3>();
  // 2048 x 4 bytes per block: not a power of two from 2^15, so the byte count is the code.
  const u32 code = 2048 * 4;
  EXPECT_EQ(d.m_bmpBlock[0], 2046u);
  for (u32 j = 0; j < 2; ++j) {
    EXPECT_EQ(PageOf(d, 0, j), MapPage(kLarge, 2000, code, 48, j, {kCopy, kCopy})) << j;
    EXPECT_EQ(PageOf(d, 1, j), MapPage(kLarge, 2000, code, 48, j, {kBad, kCopy, kCopy, 0x80000005}))
        << j;
  }
  EXPECT_EQ(d.m_bmpBlock[1], 2045u);
  // Header bytes 8-11: 2000 with its odd-parity bit 31.
  const Bytes page = PageOf(d, 0, 0);
  EXPECT_EQ(Bytes(page.begin() + 8, page.begin() + 12), (Bytes{0xD0, 0x07, 0x00, 0x80}));
  u32 phys[4] = {};
  x.BlockNumTranslate(5, phys);
  EXPECT_EQ(phys[1], 2044u);
  EXPECT_EQ(phys[0], 5u);

  // Page 0 of a map block per socket; every other page the blank page, for all sockets.
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  x.PageDataGet(2001, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  EXPECT_EQ(Bytes(data[1], data[1] + d.m_pageBytes), PageOf(d, 1, 1));
  x.PageDataGet(2001, 3, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
  EXPECT_EQ(Bytes(data[0], data[0] + d.m_pageBytes), Bytes(d.m_pageBytes, 0xFF));
  EXPECT_EQ(x.NumWordsProgPerPageGet(2000, 0), 2048u + 64u);
  EXPECT_EQ(x.NumWordsReadPerPageGet(1999, 0), 2048u + 64u);
  EXPECT_EQ(x.NumBlocksProgGet(), 2002u);
  EXPECT_EQ(x.NumBlocksReadGet(), 2000u);
  h.ExpectError([&] { x.PageDataGet(2002, 0, mode, data, info); }, 32,
                "assert failed: bmp_copy<2 && bmp_copy>=0");
}

TEST(Datalight3Scheme, BlockSizeCodes) {
  struct Case {
    u32 main_words, pages;
    u32 code;  // as stored, parity bit included
  };
  for (const Case c : {Case{512, 32, 0x4000}, Case{2048, 64, 0x8011}, Case{2048, 16, 0x800F}}) {
    SchemeHarness h({.dev_blocks = 128,
                     .img_blocks = 128,
                     .pages_per_block = c.pages,
                     .main_words = c.main_words,
                     .spare_words = c.main_words / 32});
    h.Create(kDL3);
    ASSERT_FALSE(h.Scan({}));
    const Bytes p = PageOf(h.as<BBMgrDatalight_v3>(), 0, 0);
    EXPECT_EQ(load_le16(&p[12]), c.code) << c.main_words << " " << c.pages;
    EXPECT_EQ(load_le16(&p[20]), c.code);
  }
}

TEST(Datalight3Scheme, SixteenBitBus) {
  Geometry g = kSmall;
  g.bus_width = 16;
  g.main_words = 1024;
  g.spare_words = 32;
  SchemeHarness h(g);
  h.Create(kDL3);
  // The mark list: words 0 and 2 low-byte codes, word 6 the end; the others skip.
  EXPECT_EQ(h.SpecialMarks(), (std::vector<u16>{3, 0, 3, 0, 0, 0, 15}));
  ASSERT_FALSE(h.Scan({{{}, {}, {}, {9}}}));
  auto& d = h.as<BBMgrDatalight_v3>();
  const Bytes p = PageOf(d, 3, 0);
  EXPECT_EQ(Bytes(p.begin(), p.begin() + 8),
            (Bytes{0xC0, 0xDB, 0x77, 0x95, 0x5C, 0x7A, 0x2C, 0xF7}));
  EXPECT_EQ(p, MapPage(g, 500, 1024 * 2 * 2, 12, 0, {kCopy, kCopy, 0x80000009}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[3].at({510, 0}), p);
  EXPECT_EQ(dev[3].at({509, 1}), h.ImagePage(9, 1));
}

TEST(Datalight3Scheme, ProgramAndReadBack) {
  SchemeHarness h(kSmall);
  h.Create(kDL3);
  ASSERT_FALSE(h.Scan({{{}, {17}, {}, {}}}));
  const auto dev = h.Program();
  auto& d = h.as<BBMgrDatalight_v3>();
  EXPECT_EQ(dev[1].at({510, 0}), PageOf(d, 1, 0));
  EXPECT_EQ(dev[1].at({511, 0}), PageOf(d, 1, 1));
  EXPECT_EQ(dev[1].at({511, 1}), Bytes(kSmall.page_bytes(), 0xFF));
  EXPECT_EQ(dev[1].at({509, 0}), h.ImagePage(17, 0));
  // Reading back gives the user blocks, not the map blocks.
  Bytes want = h.image();
  std::fill(want.begin() + 500 * 2 * kSmall.page_bytes(), want.end(), 0xFF);
  EXPECT_TRUE(h.ReadBack(1, dev) == want);
}

TEST(Datalight3Scheme, SocketsWithTooManyBadBlocks) {
  // More bad blocks than the reserve less the copies: the socket fails and still gets its map.
  SchemeHarness h(kSmall);
  h.Create(kDL3);
  std::vector<u32> eleven;
  for (u32 b = 501; b < 512; ++b) eleven.push_back(b);
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{}, {}, eleven, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains("Reserved block array too small, need:11 blocks on DUT3 \n"));

  // Without two neighbouring good reserved blocks for the copies, the socket fails too: the
  // copies would land on a bad block and on a block handed out as a replacement.
  SchemeHarness p(kSmall);
  p.Create(kDL3);
  EXPECT_FALSE(p.Scan({{{5, 510, 508, 506, 504, 502}, {}, {}, {}}}));
  EXPECT_EQ(p.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}}));
  EXPECT_TRUE(p.host().log_contains("Reserved block array too small, need:6 blocks on DUT1 \n"));
  p.Program();  // the failed socket is out of the job

  // Bad user blocks beyond what the reserve holds: the replacement search runs out, an error.
  SchemeHarness r(kSmall);
  r.Create(kDL3);
  r.ExpectError(
      [&] {
        r.Scan({{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, {}, {}}});
      },
      553, "BlockMapGenerate found too many blocks!\n");
}

TEST(Datalight3Scheme, MapTableTooSmallForTheBadBlocks) {
  // 512-byte pages hold 120 entries; with 8192 blocks the reserve (192) would take 119 bad
  // blocks, the map page not.
  SchemeHarness h({.dev_blocks = 8192, .img_blocks = 8192, .pages_per_block = 1, .max_bad = 40});
  h.Create(kDL3);
  std::vector<u32> bad(119);
  std::iota(bad.begin(), bad.end(), 1u);
  EXPECT_FALSE(h.Scan({{bad, {}, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains("Map table is too small for 119 blocks on DUT1 \n"));
  // The map holds what fits: the copies and the first 118 replacements.
  const Bytes p = PageOf(h.as<BBMgrDatalight_v3>(), 0, 0);
  EXPECT_EQ(load_le32(&p[32 + 4 * 119]), 0x80000000u + 118);
}

TEST(Datalight3Scheme, GeometryAndHostErrors) {
  struct Case {
    const char* text;
    Geometry g;
  };
  const std::vector<Case> cases = {
      {"Image blks exceed device blks", {.dev_blocks = 512, .img_blocks = 513}},
      {"UBA area exceeds device size.", {.dev_blocks = 0, .img_blocks = 0}},
      // Fewer than 86 blocks leave fewer than two reserved blocks.
      {"RBA area too small for the two map blocks.", {.dev_blocks = 85, .img_blocks = 85}},
      {"Image blks fewer than RBA blks", {.dev_blocks = 512, .img_blocks = 11}},
      {"Page too small for the bad block map.",
       {.dev_blocks = 512, .img_blocks = 512, .main_words = 36, .spare_words = 4}},
  };
  for (const auto& c : cases) {
    SchemeHarness h(c.g);
    h.ExpectError([&] { h.Create(kDL3); }, 553, c.text);
  }
  SchemeHarness ok({.dev_blocks = 86, .img_blocks = 2});  // the image may be the reserve alone
  EXPECT_EQ(ok.Create(kDL3).NumBlocksProgGet(), 2u);

  SchemeHarness h(kSmall);
  h.Create(kDL3);
  auto& x = h.as<BBMgrDatalight_v3>();
  u32 v = 0;
  u16 w = 0;
  h.ExpectError([&] { x.InsertParityBit(v, 1, 32); }, 553, "parity bit location invalid");
  h.ExpectError([&] { x.InsertParityBit(w, 1, 16); }, 553, "parity bit location invalid");
  x.InsertParityBit(v, 0, 0);
  EXPECT_EQ(v, 0u);
  x.InsertParityBit(w, 1, 15);
  EXPECT_EQ(w, 0x8000u);
  h.host().fail_alloc_after(1);
  h.ExpectError([&] { h.Scan({}); }, 553, "Malloc is not successful.");
  EXPECT_EQ(x.DclEccGenerate(Bytes(512, 0xFF).data(), 512), 0xFFFFFFFFu);
}

}  // namespace
