// BBM_Visteon_UBI: the Visteon partition scheme without spill past a partition's End, the
// shortage report below the first MTD area only, withheld pages of unmapped blocks, and the
// page sizes it takes.
#include "bbm/schemes/BBMgr_Visteon_UBI.h"

#include <gtest/gtest.h>

#include "platform/ose/ose.h"
#include "qmp_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using qmpcases::kNone;

constexpr u32 kId = 276;
const Geometry kGeo{.dev_blocks = 256, .img_blocks = 256, .pages_per_block = 2, .max_bad = 8};

// Partition 100 to 199 with bad blocks 120 and 150 on socket 1, partition 200 to 255 without.
std::vector<u32> ExpectedUnspilled() {
  std::vector<u32> map(256, kNone);
  for (u32 l = 200; l <= 255; ++l) map[l] = l;
  for (u32 l = 100; l <= 119; ++l) map[l] = l;
  for (u32 l = 120; l <= 148; ++l) map[l] = l + 1;
  for (u32 l = 149; l <= 197; ++l) map[l] = l + 2;
  return map;
}

TEST(VisteonUbiScheme, APartitionNeverSpillsPastItsEnd) {
  SchemeHarness h(kGeo);
  qmpcases::SetQmp(h, {{100, 199, 90}, {200, 255, 10}}, 256);
  h.Create(kId);
  ose::console_clear();
  const bbmtest::SocketLists bad = {{{}, {120, 150}, {}, {}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto map = h.Translation();
  EXPECT_EQ(map[1], ExpectedUnspilled());
  EXPECT_EQ(map[0][199], 199u);
  EXPECT_EQ(map[0][50], kNone);
  EXPECT_NE(ose::console_text().find("m_dwBlockMap[3][c6]=ffffffff\n"), std::string::npos);
  EXPECT_NE(ose::console_text().find("m_dwBlockMap[3][c7]=ffffffff\n"), std::string::npos);
  h.ExpectLayout({bad, map});

  // An unmapped block's pages are withheld from its socket only.
  BadBlockMgr& x = h.scheme();
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  x.PageDataGet(198, 1, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  EXPECT_EQ(data[1], nullptr);
  EXPECT_NE(data[0], nullptr);
  x.PageDataGet(150, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
  h.ExpectError([&] { x.PageDataGet(256, 0, mode, data, info); }, 40, "");
  h.ExpectError([&] { x.PageDataGet(10, 2, mode, data, info); }, 40, "");
}

TEST(VisteonUbiScheme, ShortageOnlyBelowTheFirstMtdArea) {
  struct Case {
    const char* what;
    std::optional<u32> mtd1;
    bool reported;
  };
  const std::vector<Case> cases = {
      {"no MTD1 Start block", std::nullopt, false},
      {"MTD1 at the partition's Start", 100, false},
      {"MTD1 above it", 101, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    qmpcases::SetQmp(h, {{100, 199, 99}}, 256);
    if (c.mtd1) h.host().set_param("MTD1 Start block", *c.mtd1);
    h.Create(kId);
    EXPECT_EQ(h.as<BBMgr_Visteon_UBI>().m_MTD1_StartBLK, c.mtd1.value_or(0));
    EXPECT_FALSE(h.Scan({{{}, {120, 150}, {}, {}}}));
    if (c.reported) {
      EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 0 on SKT 3 \n");
      EXPECT_EQ(h.host().socket_fails(),
                (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
    } else {
      EXPECT_TRUE(h.host().socket_fails().empty());
      // Unmapped blocks are withheld all the same: image block 198 is written nowhere on
      // socket 1, whose last window block holds image block 197.
      const auto dev = h.Program();
      EXPECT_EQ(dev[1].at({198, 0}), h.ImagePage(196, 0));
      EXPECT_EQ(dev[1].at({199, 0}), h.ImagePage(197, 0));
      EXPECT_EQ(dev[0].at({198, 0}), h.ImagePage(198, 0));
    }
  }
  // The value stays when a later Initialize finds no key.
  SchemeHarness h(kGeo);
  qmpcases::SetQmp(h, {}, 256);
  h.host().set_param("MTD1 Start block", 40);
  BadBlockMgr& x = h.Create(kId);
  h.host().clear_param("MTD1 Start block");
  x.Initialize();
  EXPECT_EQ(h.as<BBMgr_Visteon_UBI>().m_MTD1_StartBLK, 40u);
}

TEST(VisteonUbiScheme, PageSizesAndTheMarkList) {
  struct Case {
    u32 main_words, spare_words;
    u8 bus;
    bool ok;
  };
  const std::vector<Case> cases = {{512, 16, 8, true},   {4096, 224, 8, true},
                                   {8192, 448, 8, true}, {2048, 64, 16, true},
                                   {1024, 32, 8, false}, {512, 16, 16, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.main_words * c.bus / 8);
    SchemeHarness h({.dev_blocks = 16,
                     .img_blocks = 16,
                     .main_words = c.main_words,
                     .spare_words = c.spare_words,
                     .bus_width = c.bus});
    qmpcases::SetQmp(h, {}, 256);
    if (!c.ok) {
      h.ExpectError([&] { h.Create(kId); }, 553, "Page Size is not supported");
      continue;
    }
    BadBlockMgr& x = h.Create(kId);
    const u32 entries = c.spare_words * c.bus / 8;
    EXPECT_EQ(x.GetSpecialBBmark()[0], c.bus == 8 ? 3u : 1u);
    EXPECT_EQ(x.GetSpecialBBmark()[entries - 1], 15u);
  }
}

TEST(VisteonUbiScheme, WindowsWithoutBadBlocksAsTheTemplate) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64});
  qmpcases::SetQmp(h, {{2, 20, 15}, {21, 40, 16}}, 256);
  h.Create(kId);
  h.ExpectLayout({{}, partcases::ExpectedMaps(64, {{2, 20, 15}, {21, 40, 16}}, {})});
}

}  // namespace
