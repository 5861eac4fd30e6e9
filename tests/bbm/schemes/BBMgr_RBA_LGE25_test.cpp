// RBALGE25: replacements from the top of the reserved area, the two table copies in the window
// below it, the table and blank pages with their BCH codes, the host's block selection and the
// layout errors.
#include "bbm/schemes/BBMgr_RBA_LGE25.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "rba_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using rbacases::Bytes;
using rbacases::Rows;

constexpr u32 kLge25 = 275;
const Geometry kDevice{.dev_blocks = 2048, .img_blocks = 2048, .pages_per_block = 2, .max_bad = 16};

// Per socket: the bad blocks, the moved logical blocks, and the table header and rows.
struct Case {
  std::vector<u32> bad;
  Rows moves;  // (logical, physical) where not the identity
  u32 count, next;
  Rows rows;
};
const Case kCases[4] = {
    // No bad block: the duplicate on the window's last block.
    {{}, {{1977, 1983}}, 0, 2047, {}},
    // A bad reserved block is passed over and counted; it gets no row.
    {{5, 2047}, {{5, 2046}, {1977, 1983}}, 2, 2045, {{5, 2046}}},
    // A bad first table block: the copy moves up; the block gets a row but is not counted.
    {{100, 1976}, {{100, 2047}, {1976, 1977}, {1977, 1983}}, 1, 2045, {{100, 2047}, {1976, 2046}}},
    // A bad last window block: the duplicate moves down.
    {{3, 1983, 2000}, {{3, 2047}, {1977, 1982}}, 1, 2045, {{3, 2047}, {1983, 2046}}},
};

SocketLists Bad() {
  SocketLists b;
  for (u32 s = 0; s < 4; ++s) b[s] = kCases[s].bad;
  return b;
}

TEST(RbaLge25Scheme, InitializeSetsTheLayoutAndSelectsTheTableCopies) {
  Geometry g = kDevice;
  g.main_words = 2048;
  g.spare_words = 64;
  g.max_bad = 100;
  SchemeHarness h(g);
  h.Create(kLge25);
  auto& r = h.as<BBMgrRBALGE25>();
  EXPECT_EQ(h.host().log(),
            (std::vector<std::string>{"Bad blocking scheme = RBALGE25",
                                      "Device Total Blocks=2048, Reserved Area Blocks = 64",
                                      "User Block Start=0"}));
  // No socket may list more bad blocks than the reserve holds.
  EXPECT_EQ(r.m_blk_bad_max, 64u);
  EXPECT_EQ(r.NumBlocksProgGet(), 1978u);
  EXPECT_EQ(r.NumBlocksReadGet(), 1978u);
  std::vector<std::string> sel;
  for (u32 b = 1976; b < 2048; ++b) sel.push_back("1:" + std::to_string(b) + ":0");
  sel.insert(sel.end(), {"done", "1:1976:1", "1:1977:1", "done"});
  EXPECT_EQ(h.BlockSelectLog(), sel);
}

TEST(RbaLge25Scheme, LayoutPerSocket) {
  SchemeHarness h(kDevice);
  h.Create(kLge25);
  SocketLists map;
  for (u32 s = 0; s < 4; ++s) map[s] = rbacases::Map(1978, kCases[s].moves);
  h.ExpectLayout({Bad(), map, Layout::kTranslates});
  // The walk's results and the replacements kept in the lists.
  auto& x = h.as<BBMgrRBALGE25>();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(x.m_stBadBlkInfo[s].dwSignature, 0x8192A5A7u);
    EXPECT_EQ(x.m_stBadBlkInfo[s].dwBadBlkCnt, kCases[s].count);
    EXPECT_EQ(x.m_stBadBlkInfo[s].dwReDirectBlkIdx, kCases[s].next);
  }
  // Reserved blocks map to themselves, bad or not; nothing is read past the maps.
  u32 phys[4];
  x.BlockNumTranslate(2047, phys);
  EXPECT_EQ(phys[1], 2047u);
  x.BlockNumTranslate(2048, phys);
  EXPECT_EQ(phys[0], 0xFFFFFFFFu);
}

TEST(RbaLge25Scheme, TableAndBlankPagesByteForByte) {
  SchemeHarness h(kDevice);
  h.Create(kLge25);
  ASSERT_FALSE(h.Scan(Bad()));
  const auto dev = h.Program();
  const Bytes blank = rbacases::TablePage(Bytes(512, 0), 512, 16, false);
  // The stated code of a zero sector with nine 0xFF spare bytes.
  EXPECT_EQ(Bytes(blank.begin() + 521, blank.end()),
            (Bytes{0xEE, 0x94, 0x23, 0x4B, 0xA3, 0x78, 0x19}));
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const Case& c = kCases[s];
    const Bytes content =
        rbacases::Table(0x8192A5A7, c.count, c.next, c.rows, static_cast<u32>(c.bad.size()), true);
    const Bytes table = rbacases::TablePage(content, 512, 16, false);
    const u32 first = rbacases::Map(1978, c.moves)[1976];
    const u32 dup = rbacases::Map(1978, c.moves)[1977];
    for (u32 blk : {first, dup}) {
      EXPECT_EQ(dev[s].at({blk, 0}), table);
      EXPECT_EQ(dev[s].at({blk, 1}), blank);
    }
    // The rest of the window is not programmed.
    for (u32 b = 1976; b < 1984; ++b)
      if (b != first && b != dup) {
        EXPECT_FALSE(dev[s].count({b, 0})) << b;
      }
  }
  // The stated header of a device without bad blocks.
  EXPECT_EQ(Bytes(dev[0].at({1976, 0}).begin(), dev[0].at({1976, 0}).begin() + 12),
            (Bytes{0x81, 0x92, 0xA5, 0xA7, 0, 0, 0, 0, 0x00, 0x00, 0x07, 0xFF}));
}

TEST(RbaLge25Scheme, PagesOfTheTableCopiesAndOfTheImage) {
  SchemeHarness h(kDevice);
  h.Create(kLge25);
  ASSERT_FALSE(h.Scan(Bad()));
  auto& x = h.scheme();
  ImagePageInfo w = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  x.PageDataGet(1977, 0, mode, data, w);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  EXPECT_NE(data[0], data[1]);
  x.PageDataGet(1977, 1, mode, data, w);
  EXPECT_EQ(mode, BadBlockMgr::common);
  EXPECT_EQ(Bytes(data[0], data[0] + 528), rbacases::TablePage(Bytes(512, 0), 512, 16, false));
  x.PageDataGet(1975, 0, mode, data, w);
  EXPECT_EQ(mode, BadBlockMgr::common);
  EXPECT_EQ(Bytes(data[0], data[0] + 528), h.ImagePage(1975, 0));
}

TEST(RbaLge25Scheme, SectorCodesOfWholePages) {
  // Four sectors a page: each sector's code over its data and the nine spare bytes before it.
  Geometry g = kDevice;
  g.main_words = 2048;
  g.spare_words = 64;
  g.max_bad = 60;
  SchemeHarness h(g);
  h.Create(kLge25);
  SocketLists bad;
  for (u32 i = 0; i < 60; ++i) bad[2].push_back(3 * i + 1);  // rows past the first sector
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  const Bytes& page = dev[2].at({1976, 0});
  Rows rows;
  for (u32 i = 0; i < 60; ++i) rows.push_back({3 * i + 1, 2047 - i});
  EXPECT_EQ(page, rbacases::TablePage(rbacases::Table(0x8192A5A7, 60, 1987, rows, 60, true), 2048,
                                      64, false));
  rbacases::ExpectCodewords(page, 2048, false);
  const Bytes ff(521, 0xFF);
  EXPECT_EQ(rbacases::Lge25Code(ff.data()), (Bytes{0x5A, 0x5C, 0xA9, 0x0D, 0x3F, 0x49, 0xC0}));
}

TEST(RbaLge25Scheme, Errors) {
  {
    SchemeHarness h(kDevice);
    h.Create(kLge25);
    // No good block for the first copy.
    h.ExpectError(
        [&] {
          h.Scan(bbmtest::Same({1976, 1977, 1978, 1979, 1980, 1981, 1982}));
        },
        553, ".");
  }
  // The fixed layout presumes a device above its reserved area's start; a table of 64 rows
  // does not fit a 512-byte main area; 8 spare bytes hold no sector code.
  rbacases::ExpectInitErrors(
      kLge25, {{rbacases::With(kDevice, 2049, 16, 16), "Image blks exceed device blks"},
               {{.dev_blocks = 1984, .img_blocks = 1984}, rbacases::TooSmall(1984, 1984)},
               {rbacases::With(kDevice, 2048, 64, 16), rbacases::PageTooSmall(512, 16, 64)},
               {rbacases::With(kDevice, 2048, 16, 8), rbacases::PageTooSmall(512, 8, 16)}});
  // The user area and both table copies (logical 1976 and 1977) come from the image.
  rbacases::ExpectImageArea(kLge25, kDevice, 1978);
}

TEST(RbaLge25Scheme, BlockZeroBadFailsOnlyItsSocket) {
  SchemeHarness h(kDevice);
  h.Create(kLge25);
  SocketLists bad;
  bad[1] = {0};
  h.host().clear_log();
  EXPECT_FALSE(h.Scan(bad));
  // The framework's line, then the scheme's; the map is still built.
  const auto& log = h.host().log();
  EXPECT_NE(std::find(log.begin(), log.end(), "0 block is bad block on DUT3 \n"), log.end());
  EXPECT_EQ(h.host().socket_fails().size(), 2u);
  EXPECT_EQ(h.Translation()[1][0], 2047u);
}

}  // namespace
