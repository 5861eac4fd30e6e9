// "HYUNDAI" (ID 218): identity layout, user-area bad blocks replaced from the top of the
// reserved area, the bad-block table in page 0 of the two last blocks.
#include "bbm/schemes/BBMgr_HyundaiTelecom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "image_pages.h"
#include "platform/ose/ose.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
constexpr u32 kId = 218;

// Two pages of 512 + 64 bytes per block keep the whole-device image small.
bbmtest::Geometry Geo(u32 blocks, u32 max_bad = 50) {
  return {.dev_blocks = blocks,
          .img_blocks = blocks,
          .pages_per_block = 2,
          .max_bad = max_bad,
          .main_words = 512,
          .spare_words = 64};
}

// The table page as the format gives it: signature, count, {block, replacement} entries of the
// listed blocks below the table blocks, the inverted SmartMedia code of bytes 0-511 at spare
// 6-8, all else 0xFF.
std::vector<u8> TablePage(u32 count, const std::vector<std::pair<u32, u32>>& entries) {
  std::vector<u8> p(576, 0xFF);
  p[0] = 0x81;
  p[1] = 0x7E;
  store_le16(&p[2], static_cast<u16>(count));
  for (std::size_t k = 0; k < entries.size(); ++k) {
    store_le16(&p[4 + 4 * k], static_cast<u16>(entries[k].first));
    store_le16(&p[6 + 4 * k], static_cast<u16>(entries[k].second));
  }
  const std::vector<u8> code = ecc_ref::hamming512_bytes(ecc_ref::hamming_parities(p.data(), 512));
  for (int i = 0; i < 3; ++i) p[512 + 6 + i] = static_cast<u8>(~code[i]);
  return p;
}

std::vector<u32> Identity(u32 n, const std::vector<std::pair<u32, u32>>& moved) {
  std::vector<u32> m(n);
  for (u32 k = 0; k < n; ++k) m[k] = k;
  for (const auto& [from, to] : moved) m[from] = to;
  return m;
}

TEST(HyundaiScheme, AreasAndProgramList) {
  SchemeHarness h(Geo(2048));
  h.Create(kId);
  EXPECT_TRUE(h.host().log_contains("Device Total Blocks=2048, Reserved Area Blocks = 40"));
  EXPECT_TRUE(h.host().log_contains("User Block Start=0"));
  auto& s = h.as<BBMgrHYUNDAI>();
  EXPECT_EQ(s.m_usRBAStart, 2006u);
  EXPECT_EQ(s.m_blk_bad_max, 40u);  // lowered to the reserved area
  std::vector<std::string> log = {"1:2046:1", "1:2047:1", "done"};
  for (u32 b = 2006; b < 2046; ++b) log.push_back("1:" + std::to_string(b) + ":0");
  log.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), log);
}

// Per socket: none; the stated 10 and 2044; 10, 20 and 2045 (a listed reserve block is passed
// over and counted); a bad block in the reserve's first block (no replacement, not programmed).
TEST(HyundaiScheme, ReplacementsAndTablePages) {
  SchemeHarness h(Geo(2048));
  h.Create(kId);
  const SocketLists bad = {{{}, {10, 2044}, {10, 20, 2045}, {2006, 2044, 2045}}};
  const SocketLists map = {{Identity(2048, {}), Identity(2048, {{10, 2045}, {2044, 0}}),
                            Identity(2048, {{10, 2044}, {20, 2043}, {2045, 0}}),
                            Identity(2048, {{2006, 2043}, {2044, 0}, {2045, 0}})}};
  h.ExpectLayout({bad, map});
  const std::vector<std::vector<u8>> tables = {TablePage(0, {}),
                                               TablePage(1, {{10, 2045}, {2044, 0}}),
                                               TablePage(3, {{10, 2044}, {20, 2043}, {2045, 0}}),
                                               TablePage(3, {{2006, 2043}, {2044, 0}, {2045, 0}})};
  const std::vector<u8> stated = {0x81, 0x7E, 0x01, 0x00, 0x0A, 0x00,
                                  0xFD, 0x07, 0xFC, 0x07, 0x00, 0x00};
  EXPECT_TRUE(std::equal(stated.begin(), stated.end(), tables[1].begin()));

  const bbmtest::Devices dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    for (u32 b : {2046u, 2047u}) EXPECT_TRUE(dev[s].at({b, 0}) == tables[s]) << b;
  }
  // The reserved area is not programmed; every other page is the image's.
  imagepages::ExpectImagePages(
      h, map, dev, [](u32 b, u32 p) { return b >= 2006 && (b < 2046 || p == 0); }, {2, 2, 2, 2});
}

TEST(HyundaiScheme, ThousandBlockDevice) {
  SchemeHarness h(Geo(1024, 20));
  h.Create(kId);
  EXPECT_EQ(h.as<BBMgrHYUNDAI>().m_usRBAStart, 1002u);
  const SocketLists bad = bbmtest::Same({3, 1021});
  h.ExpectLayout({bad, bbmtest::Same(Identity(1024, {{3, 1020}, {1021, 0}}))});
  EXPECT_TRUE(h.Program()[0].at({1022, 0}) == TablePage(2, {{3, 1020}, {1021, 0}}));
}

TEST(HyundaiScheme, SocketFailures) {
  // A table block listed bad: the message, the socket failed, the map still written.
  SchemeHarness h(Geo(2048));
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {2046}, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("Not enough blocks for bad block table area 2046 on DUT3 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(2046, phys);
  EXPECT_EQ(phys[1], 2046u);

  // The reserve holds 19 candidates (1021 down to 1003); a twentieth user block would have
  // none and be programmed into block 0: the socket fails. The host's stop answer is returned.
  SchemeHarness r(Geo(1024, 20));
  r.Create(kId);
  std::vector<u32> many;
  for (u32 b = 1; b <= 20; ++b) many.push_back(10 * b);
  r.host().socket_fail_answer = false;
  EXPECT_TRUE(r.Scan({{many, {}, {}, {}}}));
  EXPECT_TRUE(r.host().log_contains("Not enough reserved blocks for bad block 200 on DUT4 \n"));
  ASSERT_EQ(r.host().socket_fails().size(), 1u);
  EXPECT_EQ(r.host().socket_fails()[0].mask, 0x1u);
  many.pop_back();
  r.host().clear_socket_fails();
  r.host().socket_fail_answer = true;
  EXPECT_FALSE(r.Scan({{many, {}, {}, {}}}));
  EXPECT_TRUE(r.host().socket_fails().empty());
  r.scheme().BlockNumTranslate(190, phys);
  EXPECT_EQ(phys[0], 1003u);
}

TEST(HyundaiScheme, RefusedGeometries) {
  const struct {
    bbmtest::Geometry g;
    std::string text;
  } cases[] = {
      {{.dev_blocks = 1024,
        .img_blocks = 1025,
        .pages_per_block = 2,
        .main_words = 512,
        .spare_words = 64},
       "Image blks exceed device blks"},
      {{.dev_blocks = 1,
        .img_blocks = 1,
        .pages_per_block = 2,
        .max_bad = 0,
        .main_words = 512,
        .spare_words = 64},
       "RBA area exceeds device size."},
      {{.dev_blocks = 2,
        .img_blocks = 2,
        .pages_per_block = 2,
        .max_bad = 0,
        .main_words = 512,
        .spare_words = 64},
       "UBA start block is in RBA area."},
      {Geo(1000), "HYUNDAI table blocks need a device of 1024, 2048 or 4096 blocks, not 1000"},
      {{.dev_blocks = 1024,
        .img_blocks = 1024,
        .pages_per_block = 2,
        .main_words = 512,
        .spare_words = 16},
       "HYUNDAI table page needs 512 main and 64 spare bytes, the page has 512 and 16"},
      {{.dev_blocks = 1024,
        .img_blocks = 1024,
        .pages_per_block = 2,
        .main_words = 256,
        .spare_words = 64},
       "HYUNDAI table page needs 512 main and 64 spare bytes, the page has 256 and 64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(c.g);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
}

}  // namespace
