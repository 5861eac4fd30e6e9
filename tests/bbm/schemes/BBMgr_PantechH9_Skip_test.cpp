// The Pantech three-area scheme: the maps of each area with the listed blocks skipped and
// recorded, the system parameter area and every system block page byte for byte, the socket
// whose partition list overflows, and the refused settings.
#include "bbm/schemes/BBMgr_PantechH9_Skip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "pantech_cases.h"
#include "support/bbm/scheme_harness.h"

namespace pantech_test {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Bytes = std::vector<u8>;
using pantech_cases::Le;
using pantech_cases::SysPage;
using pantech_cases::SysParam;

constexpr u32 kId = 118;
constexpr u32 kNone = 0xFFFFFFFFu;
const bbmtest::Geometry kGeo{.dev_blocks = 2048,
                             .img_blocks = 2048,
                             .pages_per_block = 4,
                             .max_bad = 20,
                             .main_words = 2048,
                             .spare_words = 64};

BBMgr_PantechH9_Skip& Create(SchemeHarness& h, u32 boot, u32 data1, u32 data2) {
  h.host().set_param("Pantech_Skip: Boot and DMSS Size (in blocks)", boot);
  h.host().set_param("Pantech_Skip: Data 1 Size (in blocks)", data1);
  h.host().set_param("Pantech_Skip: Data 2 Size (in blocks)", data2);
  return static_cast<BBMgr_PantechH9_Skip&>(h.Create(kId));
}

// The map of one socket: each area from its first block, skipping `bad`; unmapped past the size.
std::vector<u32> Map(const std::set<u32>& bad, u32 boot, u32 data1, u32 prog) {
  std::vector<u32> m(2048, kNone);
  const auto area = [&](u32 first, u32 end) {
    u32 j = first;
    for (u32 i = first; i < end; ++i, ++j) {
      while (bad.count(j)) ++j;
      m[i] = j;
    }
  };
  area(0, boot);
  area(384, 384 + data1);
  area(1024, prog);
  return m;
}

Bytes At(const u8* p, u32 from, u32 n) { return Bytes(p + from, p + from + n); }

TEST(Pantech, AreasSkipWithinThemselves) {
  const std::vector<std::set<u32>> bad = {{}, {5, 200, 400}, {0, 384, 1024}, {1, 2, 700, 1500}};
  SchemeHarness h(kGeo);
  auto& x = Create(h, 100, 300, 500);
  ASSERT_FALSE(h.Scan({{{bad[0].begin(), bad[0].end()},
                        {bad[1].begin(), bad[1].end()},
                        {bad[2].begin(), bad[2].end()},
                        {bad[3].begin(), bad[3].end()}}}));
  EXPECT_EQ(x.NumBlocksProgGet(), 2028u);
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const auto want = Map(bad[s], 100, 300, 2028);
    EXPECT_EQ(std::vector<u32>(x.m_blockMap[s].get(), x.m_blockMap[s].get() + 2048), want);
  }
  EXPECT_EQ(x.m_blockMap[0][99], 99u);
  EXPECT_EQ(x.m_blockMap[0][100], kNone);
  EXPECT_EQ(x.m_blockMap[1][99], 100u);
  EXPECT_EQ(x.m_blockMap[1][400], 401u);
  // Socket 1 records 5 in partition 0 (200 lies past area 1's size) and 400 as 6400.
  const u8* p1 = x.m_sysParam[1].get();
  EXPECT_EQ(At(p1, 2568, 8), (Bytes{1, 0, 0, 0, 0x50, 0, 0, 0}));
  EXPECT_EQ(At(p1, 2560 + 2048 + 8, 8), (Bytes{1, 0, 0, 0, 0x00, 0x19, 0, 0}));
  // Socket 2: 384 in partition 1's list, 1024 in partition 2's.
  const u8* p2 = x.m_sysParam[2].get();
  EXPECT_EQ(At(p2, 2568, 8), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(At(p2, 2568 + 2048, 8), (Bytes{1, 0, 0, 0, 0x00, 0x18, 0, 0}));
  EXPECT_EQ(At(p2, 2568 + 4096, 8), (Bytes{1, 0, 0, 0, 0x00, 0x40, 0, 0}));
  // The padding past areas 1 and 2 has no device block on any socket, so a read over the whole
  // range leaves it out.
  u32 phys[4];
  for (const u32 padding : {100u, 383u, 684u, 1023u}) {
    x.BlockNumTranslate(padding, phys);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), std::vector<u32>(4, kNone)) << padding;
  }
  x.BlockNumTranslate(1500, phys);
  EXPECT_EQ(phys[3], 1501u);
  // The host's selection: area tails deselected, block 0 selected.
  const auto& log = h.BlockSelectLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "1:100:0"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "1:383:0"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "1:683:0"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "1:684:0"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "1:1524:0"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "1:2046:0"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "1:2047:0"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "1:0:1"), 1);
}

TEST(Pantech, SystemBlockPagesByteForByte) {
  bbmtest::Geometry g = kGeo;
  g.pages_per_block = 16;
  SchemeHarness h(g);
  auto& x = Create(h, 8, 4, 4);
  const SocketLists bad = {{{}, {5}, {3, 385, 1025, 1026}, {2, 1030}}};
  ASSERT_FALSE(h.Scan(bad));
  const std::array<std::array<std::vector<u32>, 3>, 4> lists = {{
      {{{}, {}, {}}},
      {{{5}, {}, {}}},
      {{{3}, {385}, {1025, 1026}}},
      {{{2}, {}, {1030}}},  // area 3 walks to the last programmed block, past its size
  }};
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const Bytes param = SysParam(lists[s]);
    EXPECT_EQ(Bytes(x.m_sysParam[s].get(), x.m_sysParam[s].get() + 16384), param);
    const u32 b0 = x.m_blockMap[s][0];
    for (u32 k = 0; k < 8; ++k) EXPECT_EQ(dev[s].at({b0, k}), SysPage(param, k)) << k;
  }
  // Bytes 2560-2575 of the socket with bad block 5.
  EXPECT_EQ(At(x.m_sysParam[1].get(), 2560, 16),
            (Bytes{'O', 'K', 'N', 'F', 'S', '1', 'S', '0', 1, 0, 0, 0, 0x50, 0, 0, 0}));
  EXPECT_EQ(dev[0].at({0, 8}), h.ImagePage(0, 8));
  EXPECT_EQ(dev[3].at({3, 0}), h.ImagePage(2, 0));
}

TEST(Pantech, SocketWithAnOverfullPartitionListFails) {
  // 508 bad blocks in area 3: one more than its list holds before the end marker.
  bbmtest::Geometry g = kGeo;
  g.max_bad = 600;
  std::vector<u32> many;
  for (u32 b = 1024; b < 1532; ++b) many.push_back(b);
  for (bool answer : {true, false}) {
    SchemeHarness h(g);
    auto& x = Create(h, 4, 4, 200);
    h.host().socket_fail_answer = answer;
    EXPECT_EQ(h.Scan({{{}, {}, many, {}}}), !answer);
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 4, 0, 1}}));
    EXPECT_TRUE(h.host().log_contains("Too many bad blocks in partition 2 of SKT2"));
    const u8* p = x.m_sysParam[2].get();
    EXPECT_EQ(At(p, 2568 + 4096, 4), Le(507));
    EXPECT_EQ(At(p, 4600 + 4096, 8), (Bytes{'O', 'K', 'N', 'F', 'S', '1', 'S', '0'}));
  }
}

TEST(Pantech, RefusedSettings) {
  struct Case {
    u32 boot, data1, data2;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{385, 0, 0, "Too many bytes in Boot and DMSS Code"},
                                         {0, 641, 0, "Data 1 Size too large"},
                                         {0, 0, 1024, "Data 2 Size too large"}}) {
    SchemeHarness h(kGeo);
    h.ExpectError([&] { Create(h, c.boot, c.data1, c.data2); }, 553, c.text);
  }
  SchemeHarness missing(kGeo);
  missing.host().set_param("Pantech_Skip: Boot and DMSS Size (in blocks)", 1);
  missing.host().set_param("Pantech_Skip: Data 2 Size (in blocks)", 1);
  missing.ExpectError([&] { missing.Create(kId); }, 553,
                      "Missing parameter: Pantech_Skip: Data 1 Size (in blocks)");
  for (const bbmtest::Geometry& g :
       {bbmtest::Geometry{
            .dev_blocks = 4096, .img_blocks = 4096, .main_words = 2048, .spare_words = 64},
        bbmtest::Geometry{
            .dev_blocks = 2048, .img_blocks = 2048, .main_words = 4096, .spare_words = 128}}) {
    SchemeHarness h(g);
    h.ExpectError([&] { Create(h, 1, 1, 1); }, 553,
                  "Pantech Bad Block Management needs 2048 blocks of 2112-byte pages, the device "
                  "has " +
                      std::to_string(g.dev_blocks) + " blocks of " +
                      std::to_string(g.page_bytes()) + " bytes");
  }
  // Area 1 of 384 blocks with a bad block in it runs into area 2.
  SchemeHarness full(kGeo);
  Create(full, 384, 1, 1);
  full.ExpectError(
      [&] {
        full.Scan({{{}, {7}, {}, {}}});
      },
      553, "Device Block in block map exceeds device FS start.");
  // Without a boot area block 0 has no place, and the system block needs it.
  SchemeHarness noboot(kGeo);
  auto& nb = Create(noboot, 0, 1, 1);
  ASSERT_FALSE(noboot.Scan(bbmtest::Same({})));
  u32 phys[4];
  noboot.ExpectError([&] { nb.BlockNumTranslate(0, phys); }, 553,
                     "A bad block (unused) padding sector is being translated.");
  // Page requests past the image or the block.
  SchemeHarness page(kGeo);
  auto& x = Create(page, 1, 1, 1);
  ASSERT_FALSE(page.Scan(bbmtest::Same({})));
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4];
  ImagePageInfo info = page.Window();
  page.ExpectError([&] { x.PageDataGet(0, 4, mode, data, info); }, 40, "");
  page.ExpectError([&] { x.PageDataGet(2048, 0, mode, data, info); }, 40, "");
}

}  // namespace pantech_test
