// The QMP scheme with main-area marks: its detection parameters and their bounds, the
// mark-query protocol over the checked pages and bytes, and the layout of its base built on
// the blocks it finds bad.
#include "bbm/schemes/BBMgr_QMP_spBBM.h"

#include <gtest/gtest.h>

#include "partition_cases.h"

namespace {

using bbmtest::Devices;
using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using partcases::Part;

constexpr u32 kSpBbm = 219;
const Geometry kGeo{.dev_blocks = 32, .img_blocks = 32, .pages_per_block = 4, .max_bad = 8};
const std::vector<Part> kParts = {{1, 14, 10}, {16, 31, 12}};

// An erased page with `bytes` at main-area byte `at`.
std::vector<u8> PageWith(const Geometry& g, u32 at, std::vector<u8> bytes) {
  std::vector<u8> p(g.page_bytes(), 0xFF);
  std::copy(bytes.begin(), bytes.end(), p.begin() + at);
  return p;
}

TEST(QmpSpBbmScheme, DefaultsCheckTheFirstByteOfPagesZeroAndOne) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kParts, 16);
  BadBlockMgr& x = h.Create(kSpBbm);
  const auto& log = h.host().log();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{
                "If use the BBM specified BBM detection, then:\n",
                "BB location in Main Area: #0(byte or word, depends on device, 0 based), takes #1 "
                "bytes\n",
                "In page #0 to #1, (0 based) of each block\n",
                "----------------------------------------------\n"}));
  EXPECT_EQ(x.BB_QueryStyle(), BadBlockMgr::BBMARK_PAGECHECK);
  EXPECT_EQ(x.BB_MarkGetNumPages(3), 2);

  // Socket 2: block 5 shows a written byte on page 1 only; socket 0: block 9 on page 0; a byte
  // past the checked one (socket 1, block 7) and a page past the checked ones (socket 3, block
  // 11, page 2) are not looked at.
  Devices dev;
  dev[2][{5, 1}] = PageWith(kGeo, 0, {0x00});
  dev[0][{9, 0}] = PageWith(kGeo, 0, {0xFE});
  dev[1][{7, 0}] = PageWith(kGeo, 1, {0x00});
  dev[3][{11, 2}] = PageWith(kGeo, 0, {0x00});
  x.BB_InitialHandleBBMark();
  const auto reads = h.MarkScan(dev);
  ASSERT_EQ(reads.size(), 64u);
  EXPECT_EQ(reads[10], (bbmtest::MarkRead{5, 0, 0, 0}));
  EXPECT_EQ(reads[11], (bbmtest::MarkRead{5, 1, 1, 0x4}));
  EXPECT_EQ(h.BadBlockInfo(), (bbmtest::SocketLists{{{9}, {}, {5}, {}}}));
}

TEST(QmpSpBbmScheme, DetectionParametersWithinTheirBounds) {
  struct Case {
    const char* what;
    Geometry geo;
    std::vector<std::pair<const char*, u32>> params;
    u16 start, pages, offset, bytes;
  };
  const Geometry big{.dev_blocks = 16,
                     .img_blocks = 16,
                     .pages_per_block = 64,
                     .main_words = 2048,
                     .spare_words = 64};
  const Geometry x16{
      .dev_blocks = 16, .img_blocks = 16, .main_words = 256, .spare_words = 8, .bus_width = 16};
  const std::vector<Case> cases = {
      {"none, 16-bit", x16, {}, 0, 2, 0, 2},
      {"pages past the block stay 2",
       big,
       {{"BBM location Page within Block", 62}, {"BBM location Pages", 3}},
       62,
       2,
       0,
       1},
      {"all in bounds",
       big,
       {{"BBM location Page within Block", 60},
        {"BBM location Pages", 4},
        {"BBM location in Main Area", 2040},
        {"BBM bytes in Main Area", 8}},
       60,
       4,
       2040,
       8},
      {"offset on the page's end is dropped",
       big,
       {{"BBM location in Main Area", 2048}},
       0,
       2,
       0,
       1},
      {"start on the block's end is dropped",
       big,
       {{"BBM location Page within Block", 64}},
       0,
       2,
       0,
       1},
      {"bytes past the page are dropped",
       big,
       {{"BBM location in Main Area", 2040}, {"BBM bytes in Main Area", 9}},
       0,
       2,
       2040,
       1},
      {"16-bit bytes up to twice the words",
       x16,
       {{"BBM location in Main Area", 250}, {"BBM bytes in Main Area", 12}},
       0,
       2,
       250,
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.geo);
    partcases::SetParts(h, {}, 16);
    for (auto [n, v] : c.params) h.host().set_param(n, v);
    auto& x = static_cast<BBMgr_QMP_spBBM&>(h.Create(kSpBbm));
    EXPECT_EQ(x.m_bbmStartPage, c.start);
    EXPECT_EQ(x.m_bbmPageCount, c.pages);
    EXPECT_EQ(x.m_bbmOffset, c.offset);
    EXPECT_EQ(x.m_bbmBytes, c.bytes);
  }
}

TEST(QmpSpBbmScheme, SixteenBitWordsAreComparedWholeAndAnOddLastByteAlone) {
  const Geometry x16{
      .dev_blocks = 16, .img_blocks = 16, .main_words = 256, .spare_words = 8, .bus_width = 16};
  SchemeHarness h(x16);
  partcases::SetParts(h, {}, 16);
  h.host().set_param("BBM location in Main Area", 10);
  h.host().set_param("BBM bytes in Main Area", 3);
  BadBlockMgr& x = h.Create(kSpBbm);
  std::vector<u16> expected(264, 0), mask(264, 0);
  int page = -1;
  EXPECT_EQ(x.BB_MarkQueryPage(1, 4, page, expected.data(), mask.data()), 1);
  EXPECT_EQ(page, 1);
  for (u32 i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i], 0xFFFF);
    EXPECT_EQ(mask[i], i == 10 ? 0 : i == 11 ? 0xFF00 : 0xFFFF);
  }
  // Socket 1's word 10 and socket 3's word 11 differ; word 12 is not read.
  std::vector<u16> results(264, 0);
  results[10] = 0x2;
  results[11] = 0x8;
  results[12] = 0x1;
  x.BB_InitialHandleBBMark();
  EXPECT_EQ(x.BB_MarkAnalyzePageResult(1, 4, results.data()), 0xA);
  EXPECT_EQ(h.BadBlockInfo(), (bbmtest::SocketLists{{{}, {4}, {}, {4}}}));

  // Through the harness: a high byte written in word 11 is not compared, its low byte is.
  Devices dev;
  std::vector<u8> high = PageWith(x16, 22, {0x00, 0xFF});
  std::vector<u8> low = PageWith(x16, 22, {0xFF, 0x00});
  dev[0][{3, 0}] = high;
  dev[2][{3, 1}] = low;
  x.BB_InitialHandleBBMark();
  h.MarkScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), (bbmtest::SocketLists{{{}, {}, {3}, {}}}));
}

// With "bad block detection" set, the power-up takes the blocks the main-area check finds and
// the base lays the partitions around them; the spare-area factory marks are not asked.
TEST(QmpSpBbmScheme, PowerUpMapsAroundTheBlocksTheMainAreaCheckFinds) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kParts, 16);
  h.host().set_param("bad block detection", 1);
  h.Create(kSpBbm);
  Devices dev;
  dev[1][{2, 1}] = PageWith(kGeo, 0, {0x00});
  dev[1][{17, 0}] = PageWith(kGeo, 0, {0x00});
  dev[3][{16, 1}] = PageWith(kGeo, 0, {0x7F});
  ASSERT_FALSE(h.PowerUp(dev, {{{4}, {4}, {4}, {4}}}));
  const bbmtest::SocketLists found = {{{}, {2, 17}, {}, {16}}};
  EXPECT_EQ(h.Translation(), partcases::ExpectedMaps(32, kParts, found));
  const auto out = h.Program();
  EXPECT_EQ(out[1].at({3, 0}), h.ImagePage(2, 0));
  EXPECT_EQ(out[3].at({17, 0}), h.ImagePage(16, 0));
  EXPECT_EQ(out[0].at({4, 0}), h.ImagePage(4, 0));  // the factory list was not used
}

TEST(QmpSpBbmScheme, TheBasesErrorsCarryItsFile) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kParts, 16);
  h.host().clear_param("QMP Partition 3 Start");
  bbmtest::ExpectHostError([&] { h.Create(kSpBbm); }, 553,
                           "Missing parameter: QMP Partition 3 Start", "..\\BBMgr_QualcommMPF");
}

// Every page of every block checked, on a large page, with the mark's bytes across word 128:
// a written byte anywhere in the mark makes the block bad in that socket alone, and a byte just
// past the mark or a socket left erased does not.
TEST(QmpSpBbmScheme, AMarkOverEveryPageAndAcrossTheWordsIsReadWhole) {
  const Geometry g{.dev_blocks = 64,
                   .img_blocks = 64,
                   .pages_per_block = 64,
                   .main_words = 4096,
                   .spare_words = 224};
  SchemeHarness h(g);
  partcases::SetParts(h, {{0, 31, 20}, {32, 63, 20}}, 16);
  h.host().set_param("BBM location Pages", 64);
  h.host().set_param("BBM location in Main Area", 126);
  h.host().set_param("BBM bytes in Main Area", 4);
  BadBlockMgr& x = h.Create(kSpBbm);
  Devices dev;
  dev[0][{3, 40}] = PageWith(g, 126, {0xF0});
  dev[1][{2, 63}] = PageWith(g, 129, {0x00});
  dev[2][{4, 10}] = PageWith(g, 130, {0x00});
  dev[2][{60, 0}] = PageWith(g, 125, {0x00});
  dev[1][{61, 5}] = PageWith(g, 0, std::vector<u8>(4320, 0x00));
  for (u32 p = 0; p < 64; ++p) dev[1][{62, p}] = PageWith(g, 126, {0xFF, 0xFF, 0xFF, 0xFF});
  x.BB_InitialHandleBBMark();
  const auto reads = h.MarkScan(dev);
  EXPECT_EQ(reads.size(), 64u * 64u);
  EXPECT_EQ(h.BadBlockInfo(), (bbmtest::SocketLists{{{3}, {2, 61}, {}, {}}}));
}

}  // namespace
