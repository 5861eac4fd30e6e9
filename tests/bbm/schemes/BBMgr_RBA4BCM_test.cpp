// BCM Rererved Style: a reserve of 32 blocks per 1024, replacements for the bad blocks up to the
// first table block, the two table copies inside the image area, the table pages with their
// GF(2^13) BCH codes, and the sockets failed when the reserve or the table area runs out.
#include "bbm/schemes/BBMgr_RBA4BCM.h"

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

constexpr u32 kBcm = 193;
constexpr u32 kNone = 0xFFFFFFFF;
const Geometry kDevice{.dev_blocks = 2048, .img_blocks = 2048, .pages_per_block = 2, .max_bad = 16};

bool Logged(const SchemeHarness& h, const std::string& line) {
  const auto& log = const_cast<SchemeHarness&>(h).host().log();
  return std::find(log.begin(), log.end(), line) != log.end();
}

TEST(RbaBcmScheme, TheReserveGrowsWithTheDevice) {
  struct Row {
    u32 blocks, mainWords, spareWords;
    u32 rbaStart, bbt;
  };
  // 32 reserved blocks per 1024; the first table block 32 below the reserve for main areas up to
  // 2048 bytes, 16 below it for larger ones; a device below 1024 blocks has no reserve.
  for (const Row& r : {Row{2048, 512, 16, 1984, 1952}, Row{2048, 4096, 128, 1984, 1968},
                       Row{1024, 512, 16, 992, 960}, Row{1000, 512, 16, 1000, 968}}) {
    SCOPED_TRACE(r.blocks);
    SchemeHarness h({.dev_blocks = r.blocks,
                     .img_blocks = r.blocks,
                     .max_bad = 16,
                     .main_words = r.mainWords,
                     .spare_words = r.spareWords});
    h.Create(kBcm);
    auto& x = h.as<BBMgrRBA4BCM>();
    EXPECT_EQ(x.m_usRBAStartNo, r.rbaStart);
    EXPECT_EQ(x.m_dwBBTBlk, r.bbt);
    EXPECT_EQ(x.m_dwBBTDupBlk, r.rbaStart - 1);
    EXPECT_EQ(x.NumBlocksProgGet(), r.rbaStart + 2);
    EXPECT_EQ(x.m_blk_bad_max, std::min(16u, r.blocks - r.rbaStart));
    std::vector<std::string> sel{"1:" + std::to_string(r.bbt) + ":1",
                                 "1:" + std::to_string(r.rbaStart - 1) + ":1", "done"};
    for (u32 b = r.rbaStart; b < r.blocks; ++b) sel.push_back("1:" + std::to_string(b) + ":0");
    sel.push_back("done");
    EXPECT_EQ(h.BlockSelectLog(), sel);
  }
  SchemeHarness h(kDevice);
  h.Create(kBcm);
  EXPECT_EQ(h.host().log()[1], "Device Total Blocks=2048, Reserved Area Blocks");
}

struct Case {
  std::vector<u32> bad;
  Rows moves;  // (logical, physical) where not the identity
  u32 count, next;
  Rows rows;
};
const Case kCases[4] = {
    {{}, {}, 0, 2047, {}},
    // The bad reserved block is passed over and counted with the replacement.
    {{5, 2047}, {{5, 2046}}, 2, 2045, {{5, 2046}}},
    // A bad first table block: replaced and counted, no row; the copy moves up and takes the
    // block of image block 1953 (blank), which is then not programmed.
    {{100, 1952}, {{100, 2047}, {1952, 1953}, {1953, kNone}}, 2, 2045, {{100, 2047}}},
    // Bad blocks above the first table block get no replacement and are not programmed; the
    // duplicate moves down over the image block below it (blank).
    {{1960, 1983}, {{1960, kNone}, {1982, kNone}, {1983, 1982}}, 0, 2047, {}},
};

// The harness image with image block `block` blank (every byte 0xFF).
void BlankImageBlock(SchemeHarness& h, u32 block) {
  std::vector<u8> img = h.image();
  const u64 bytes = u64{h.geometry().pages_per_block} * h.geometry().page_bytes();
  std::fill_n(img.begin() + static_cast<std::ptrdiff_t>(block * bytes), bytes, u8{0xFF});
  h.SetImage(img);
}

TEST(RbaBcmScheme, LayoutAndTablePages) {
  SchemeHarness h(kDevice);
  // The blocks the moved copies take hold nothing in the image: no data is lost there.
  BlankImageBlock(h, 1953);
  BlankImageBlock(h, 1982);
  h.Create(kBcm);
  SocketLists bad, map;
  for (u32 s = 0; s < 4; ++s) {
    bad[s] = kCases[s].bad;
    map[s] = rbacases::Map(1986, kCases[s].moves);
  }
  h.ExpectLayout({bad, map, Layout::kTranslates});
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const Case& c = kCases[s];
    const Bytes table = rbacases::TablePage(
        rbacases::Table(0x8192A5A7, c.count, c.next, c.rows, static_cast<u32>(c.bad.size()), true),
        512, 16, true);
    EXPECT_EQ(dev[s].at({map[s][1952], 0}), table);
    rbacases::ExpectCodewords(table, 512, true);
    EXPECT_EQ(dev[s].at({map[s][1983], 0}), table);
    // The copies' other pages are the image's own.
    EXPECT_EQ(dev[s].at({map[s][1952], 1}), h.ImagePage(1952, 1));
    // The reserve is not programmed.
    EXPECT_FALSE(dev[s].count({1984, 0}));
  }
  // The stated header and codes.
  EXPECT_EQ(Bytes(dev[0].at({1952, 0}).begin(), dev[0].at({1952, 0}).begin() + 12),
            (Bytes{0x81, 0x92, 0xA5, 0xA7, 0, 0, 0, 0, 0x00, 0x00, 0x07, 0xFF}));
  Bytes msg(521, 0xFF);
  EXPECT_EQ(rbacases::BcmCode(msg.data()), (Bytes{0x0E, 0xAB, 0xB0, 0x22, 0xD0, 0x28, 0x3A}));
  std::fill(msg.begin(), msg.begin() + 512, 0x00);
  EXPECT_EQ(rbacases::BcmCode(msg.data()), (Bytes{0x09, 0x2F, 0x23, 0xD9, 0x17, 0xCE, 0xF6}));
}

// Socket 1's bad blocks move a table copy onto the block of another image block, which is then
// not programmed on that socket: when the host programs that image block and it holds data, the
// socket fails instead of losing them; the other sockets program it where it belongs.
TEST(RbaBcmScheme, AMovedCopyOnImageDataFailsItsSocket) {
  struct Case {
    const char* what;
    std::vector<u32> bad;
    u32 copy, taken;  // the table block that moves, the block it moves to
    bool blank, deselected, fails;
  };
  const Case cases[] = {
      {"first copy onto data", {1952}, 1952, 1953, false, false, true},
      {"first copy past a bad block onto data", {1952, 1953}, 1952, 1954, false, false, true},
      {"duplicate onto data", {1983}, 1983, 1982, false, false, true},
      {"first copy onto a blank image block", {1952}, 1952, 1953, true, false, false},
      {"duplicate onto a block the host leaves out", {1983}, 1983, 1982, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kDevice);
    h.image();  // the host holds the image before the power-up reads it
    if (c.blank) BlankImageBlock(h, c.taken);
    h.Create(kBcm);
    if (c.deselected) {
      h.host().BlockSelect(1, c.taken, 0);
      h.host().BlockSelectDone();
    }
    h.host().clear_log();
    EXPECT_FALSE(h.Scan({{{}, c.bad, {}, {}}}));
    EXPECT_EQ(h.host().socket_fails(),
              std::vector<host::SocketFailRecord>(c.fails ? 1 : 0,
                                                  {AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}));
    EXPECT_EQ(Logged(h, "The bad block table blocks of DUT3 meet its data blocks \n"), c.fails);
    const auto t = h.Translation();
    EXPECT_EQ(t[1][c.copy], c.taken);
    EXPECT_EQ(t[1][c.taken], kNone);
    const auto dev = h.Program();  // strict: no block programmed twice
    EXPECT_EQ(dev[1].empty(), c.fails);
    if (!c.fails) {
      // The moved copy is the socket's table page, the same as the copy that stayed.
      const Bytes& moved = dev[1].at({c.taken, 0});
      EXPECT_EQ(Bytes(moved.begin(), moved.begin() + 4), (Bytes{0x81, 0x92, 0xA5, 0xA7}));
      EXPECT_EQ(moved, dev[1].at({t[1][c.copy == 1952 ? 1983 : 1952], 0}));
    }
    if (!c.blank && !c.deselected) {
      EXPECT_EQ(dev[0].at({c.taken, 0}), h.ImagePage(c.taken, 0));
    }
  }
  // The host's stop answer ends the power-up.
  SchemeHarness h(kDevice);
  h.image();
  h.Create(kBcm);
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{}, {1952}, {}, {}}}));
}

TEST(RbaBcmScheme, SocketsFailWhenTheReserveOrTheTableAreaRunsOut) {
  {
    // 32 bad blocks below the table on a 1024-block device: the reserve's first block is never
    // handed out, so the last one gets no replacement and is not programmed.
    SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024, .max_bad = 32});
    h.Create(kBcm);
    SocketLists bad;
    for (u32 b = 10; b < 42; ++b) bad[2].push_back(b);
    h.host().clear_log();
    EXPECT_FALSE(h.Scan(bad));
    EXPECT_TRUE(Logged(h, "Not enough blocks in reserved area on DUT2 \n"));
    EXPECT_EQ(h.host().socket_fails().size(), 1u);
    const auto t = h.Translation();
    EXPECT_EQ(t[2][40], 993u);
    EXPECT_EQ(t[2][41], kNone);
  }
  Geometry g = kDevice;
  g.main_words = 2048;
  g.spare_words = 64;
  g.max_bad = 40;
  {
    // No good block from the first table block up to the duplicate's: the search is bounded.
    SchemeHarness h(g);
    h.Create(kBcm);
    std::vector<u32> area;
    for (u32 b = 1952; b < 1983; ++b) area.push_back(b);
    SocketLists bad;
    bad[0] = area;
    EXPECT_FALSE(h.Scan(bad));
    EXPECT_TRUE(Logged(h, "Not enough blocks for bad block table area 1952 on DUT4 \n"));
    EXPECT_EQ(h.Translation()[0][1952], kNone);
    EXPECT_EQ(h.Translation()[0][1983], kNone);
  }
  {
    // The duplicate's search reaches the first copy; the host's stop answer is honoured.
    SchemeHarness h(g);
    h.Create(kBcm);
    std::vector<u32> area;
    for (u32 b = 1953; b < 1984; ++b) area.push_back(b);
    SocketLists bad;
    bad[3] = area;
    h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
    EXPECT_TRUE(h.Scan(bad));
    EXPECT_TRUE(Logged(h, "Not enough blocks for bad block table area 1952 on DUT1 \n"));
    EXPECT_EQ(h.Translation()[3][1952], 1952u);
    EXPECT_EQ(h.Translation()[3][1983], kNone);
  }
}

TEST(RbaBcmScheme, Errors) {
  // 64 rows do not fit a 512-byte main area.
  rbacases::ExpectInitErrors(
      kBcm, {{rbacases::With(kDevice, 2049, 16, 16), "Image blks exceed device blks"},
             {{.dev_blocks = 20, .img_blocks = 20},
              "Device Total Blocks=20 leaves no room for the bad block table blocks 32 blocks "
              "below the reserved area"},
             {rbacases::With(kDevice, 2048, 64, 16), rbacases::PageTooSmall(512, 16, 64)}});
  // Everything below the reserve (1984) comes from the image, the table blocks included.
  rbacases::ExpectImageArea(kBcm, kDevice, 1984);
}

}  // namespace
