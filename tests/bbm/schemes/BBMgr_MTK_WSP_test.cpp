// "WSP NAND Training" (ID 148): user blocks in place or replaced from the reserved area, the two
// highest good blocks carrying the socket's tables.
#include "bbm/schemes/BBMgr_MTK_WSP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "image_pages.h"
#include "platform/ose/ose.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
constexpr u32 kId = 148;
constexpr u32 kNone = 0xFFFFFFFFu;

void Params(SchemeHarness& h, u32 bbt, u32 mask) {
  h.host().set_param("Bad Block Table Size", bbt);
  h.host().set_param("Bit Mask Table Size", mask);
}

// The socket's tables as the format gives them.
struct Tables {
  u32 next = 0;
  std::vector<u32> user_bad;  // listed bad blocks of the user area, in list order
};

// Table page `page` of a socket: the image page with the tables laid over it (offsets in the
// page data), for a bad-block table of `bbt` bytes and a bit mask of `mask` bytes.
std::vector<u8> TablePage(std::vector<u8> p, u32 page, const Tables& t, u32 bbt, u32 mask,
                          u32 main_bytes) {
  if (page == 0) {
    p[12] = static_cast<u8>(t.next);
    p[13] = static_cast<u8>(t.next >> 8);
  } else if (page == 3) {
    std::fill_n(p.begin(), mask, 0xFF);
    for (u32 b : t.user_bad) p[b / 8] = static_cast<u8>(p[b / 8] & ~(1u << (b % 8)));
  } else {
    const u32 h = main_bytes / 2, k = page - 4;
    std::vector<u8> table(bbt, 0xFF);
    for (std::size_t i = 0; i < t.user_bad.size(); ++i)
      store_le16(&table[2 * i], static_cast<u16>(t.user_bad[i]));
    std::copy_n(table.begin() + k * h, std::min(h, bbt - k * h), p.begin());
  }
  return p;
}

std::vector<u32> Map(u32 dev, u32 user, const std::vector<std::pair<u32, u32>>& repl, u32 t0,
                     u32 t1) {
  std::vector<u32> m(dev, kNone);
  for (u32 b = 0; b < user; ++b) m[b] = b;
  for (const auto& [b, r] : repl) m[b] = r;
  m[dev - 1] = t0;
  m[dev - 2] = t1;
  return m;
}

// The stated device: 1024 blocks, a table of 40 bytes: reserved area 982-1023.
TEST(WspScheme, ReservedAreaReplacementsAndTables) {
  SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 6, .max_bad = 60});
  Params(h, 40, 128);
  ose::console_clear();
  h.Create(kId);
  EXPECT_NE(
      ose::console_text().find("BBMgr_MTK_WSP::ctor\nm_usBBTSize = 40\nm_usBitMaskSize = 128\n"),
      std::string::npos);
  auto& x = h.as<BBMgr_MTK_WSP>();
  EXPECT_EQ(x.m_RbaStart, 982u);
  EXPECT_EQ(x.m_UserBlocks, 982u);
  EXPECT_EQ(x.m_blk_bad_max, 40u);
  std::vector<std::string> log;
  for (u32 b = 982; b < 1022; ++b) log.push_back("1:" + std::to_string(b) + ":0");
  log.insert(log.end(), {"1:1022:1", "1:1023:1", "done"});
  EXPECT_EQ(h.BlockSelectLog(), log);

  // Per socket: none; the stated 5, 300, 983 and 1023; bad blocks in both top blocks and in the
  // reserve's first blocks; a user bad block at the bit mask's last bit.
  const SocketLists bad = {{{}, {5, 300, 983, 1023}, {7, 982, 1022, 1023}, {1, 981}}};
  const SocketLists map = {
      {Map(1024, 982, {}, 1023, 1022), Map(1024, 982, {{5, 982}, {300, 984}}, 1022, 1021),
       Map(1024, 982, {{7, 983}}, 1021, 1020), Map(1024, 982, {{1, 982}, {981, 983}}, 1023, 1022)}};
  h.ExpectLayout({bad, map});
  const std::vector<Tables> tables = {{982, {}}, {985, {5, 300}}, {984, {7}}, {984, {1, 981}}};
  const bbmtest::Devices dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    for (u32 image : {1022u, 1023u}) {
      for (u32 page : {0u, 3u, 4u})
        EXPECT_TRUE(dev[s].at({map[s][image], page}) ==
                    TablePage(h.ImagePage(image, page), page, tables[s], 40, 128, 512))
            << image << " " << page;
    }
  }
  // The stated bytes of socket 1: D9 03 at 12-13, the table 05 00 2C 01 FF FF, mask bits.
  const std::vector<u8>& p0 = dev[1].at({1022, 0});
  EXPECT_EQ(p0[12], 0xD9);
  EXPECT_EQ(p0[13], 0x03);
  const std::vector<u8>& p4 = dev[1].at({1022, 4});
  EXPECT_EQ(std::vector<u8>(p4.begin(), p4.begin() + 6),
            (std::vector<u8>{0x05, 0x00, 0x2C, 0x01, 0xFF, 0xFF}));
  const std::vector<u8>& p3 = dev[1].at({1022, 3});
  EXPECT_EQ(p3[0], 0xDF);
  EXPECT_EQ(p3[37], 0xEF);
  // Pages 1, 2 and 5 of the table blocks and every user page are image pages.
  imagepages::ExpectImagePages(
      h, map, dev,
      [](u32 b, u32 p) { return b >= 982 && (b < 1022 || p == 0 || p == 3 || p == 4); },
      {6, 6, 6, 6});

  u32 phys[4] = {};
  h.ExpectError([&] { h.scheme().BlockNumTranslate(1024, phys); }, 40, "");
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  h.ExpectError([&] { h.scheme().PageDataGet(990, 0, mode, data, info); }, 40, "");
  h.ExpectError([&] { h.scheme().PageDataGet(5, 6, mode, data, info); }, 40, "");
}

// Large pages carry the parity of their first 2048 data bytes at spare 8, 12, 24 ... 60; on a
// 16-bit bus the page is taken with the bytes of each word exchanged, and given back so.
TEST(WspScheme, LargePageParityOnBothBusWidths) {
  for (const u8 bus : {u8{8}, u8{16}}) {
    SCOPED_TRACE(static_cast<int>(bus));
    const u32 words = bus == 8 ? 2048 : 1024;
    SchemeHarness h({.dev_blocks = 64,
                     .img_blocks = 64,
                     .pages_per_block = 5,
                     .max_bad = 8,
                     .main_words = words,
                     .spare_words = words / 32,
                     .bus_width = bus});
    Params(h, 8, 8);
    h.Create(kId);
    h.ExpectLayout({bbmtest::Same({9}), bbmtest::Same(Map(64, 54, {{9, 54}}, 63, 62))});
    const bbmtest::Devices dev = h.Program();
    for (u32 page : {0u, 3u, 4u}) {
      std::vector<u8> p = h.ImagePage(63, page);
      const auto swap = [&] {
        if (bus == 16)
          for (std::size_t i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
      };
      swap();
      p = TablePage(p, page, {55, {9}}, 8, 8, 2048);
      const u32 at[8] = {8, 12, 24, 28, 40, 44, 56, 60};
      for (u32 j = 0; j < 8; ++j) {
        const std::vector<u8> code = ecc_ref::wsp_parity(p.data() + 256 * j);
        std::copy(code.begin(), code.end(), p.begin() + 2048 + at[j]);
      }
      swap();
      EXPECT_TRUE(dev[0].at({63, page}) == p) << page;
    }
    EXPECT_TRUE(dev[0].at({63, 1}) == h.ImagePage(63, 1));
  }
}

TEST(WspScheme, SocketsWhoseTablesCannotHoldTheirBadBlocks) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 5, .max_bad = 8});
  Params(h, 4, 2);  // two table entries, a mask of blocks 0-15
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{3, 5, 7}, {20}, {4, 6}, {}}}));
  EXPECT_TRUE(h.host().log_contains("Bad block Table holds 2 entries, 3 bad blocks on DUT1 \n"));
  EXPECT_TRUE(
      h.host().log_contains("Bit Mask Table of 2 bytes does not cover bad block 20 on DUT2 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  // A refused socket keeps no place for its replaced and table blocks.
  h.SetActiveSockets(0xC);
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(63, phys);
  EXPECT_EQ(phys[0], kNone);
  EXPECT_EQ(phys[2], 63u);
  h.scheme().BlockNumTranslate(3, phys);
  EXPECT_EQ(phys[0], kNone);
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{3, 5, 7}, {}, {}, {}}}));

  SchemeHarness page({.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 5, .max_bad = 8});
  Params(page, 4, 600);  // more bit mask than a page of 528 bytes
  page.Create(kId);
  ASSERT_FALSE(page.Scan({}));
  EXPECT_TRUE(page.host().log_contains(
      "Bit Mask Table of 600 bytes does not fit a page of 528 bytes on DUT4 \n"));
  EXPECT_EQ(page.host().socket_fails().size(), 4u);
}

TEST(WspScheme, RefusedSettings) {
  const struct {
    bbmtest::Geometry g;
    u32 bbt;
    std::string text;
  } cases[] = {
      {{.dev_blocks = 64, .img_blocks = 65, .pages_per_block = 5},
       4,
       "Image blks exceed device blks"},
      {{.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 5},
       62,
       "UBA start block is in RBA area."},
      {{.dev_blocks = 64, .img_blocks = 40, .pages_per_block = 5},
       38,
       "Bad Block Table Size = 38 leaves no user blocks in a device of 64 blocks and an image of "
       "40"},
      {{.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 5},
       0xFFFFFFFF,
       "Bad Block Table Size = 4294967295 leaves no user blocks in a device of 64 blocks and an "
       "image of 64"},
      {{.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 5, .max_bad = 300},
       257,
       "Bad Block Table Size = 257 needs 2 table pages from page 4, a block has 5 pages"},
      {{.dev_blocks = 64,
        .img_blocks = 64,
        .pages_per_block = 5,
        .main_words = 1024,
        .spare_words = 32},
       4,
       "WSP table parity needs 2048 data and 64 spare bytes, the page has 1024 and 32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(c.g);
    Params(h, c.bbt, 8);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  SchemeHarness missing;
  missing.host().set_param("Bad Block Table Size", 4);
  missing.ExpectError([&] { missing.Create(kId); }, 553, "Missing parameter: Bit Mask Table Size");
}

}  // namespace
