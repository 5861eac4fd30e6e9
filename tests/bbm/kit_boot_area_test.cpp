// The PAN boot storage area: its table of page geometries and the replacement rule.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/kit/boot_area.h"

namespace {

using bbm::kit::BootArea;

std::vector<BadBlockMgr::BadBlkTable> Entries(const std::vector<u32>& blocks) {
  std::vector<BadBlockMgr::BadBlkTable> e;
  for (u32 b : blocks) e.push_back({b, 0});
  return e;
}

TEST(KitBootArea, TableOfGeometries) {
  ASSERT_NE(bbm::kit::FindBootArea(512, 32), nullptr);
  EXPECT_EQ(bbm::kit::FindBootArea(512, 32)->blocks, 1024u);
  EXPECT_EQ(bbm::kit::FindBootArea(2048, 64)->reserve, 32u);
  EXPECT_EQ(bbm::kit::FindBootArea(4096, 64)->used(), 240u);
  EXPECT_EQ(bbm::kit::FindBootArea(2048, 128), nullptr);
  EXPECT_EQ(bbm::kit::FindBootArea(4096, 32), nullptr);
}

// Area of 16 blocks, reserve 4 (used part 0-11): bad 2 and 5 take 15 and 14; with 14 bad too,
// 5 passes it to 13; a fifth replacement would fall to 11, below the reserve.
TEST(KitBootArea, ReplacementsFromTheTopDown) {
  const BootArea area{16, 4};
  std::vector<u32> map(16);
  auto e = Entries({2, 5});
  ASSERT_TRUE(bbm::kit::MapBootArea(bbm::kit::BadList(e.data(), 2), area, map.data()));
  EXPECT_EQ(map, (std::vector<u32>{0, 1, 15, 3, 4, 14, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  e = Entries({2, 5, 14});
  ASSERT_TRUE(bbm::kit::MapBootArea(bbm::kit::BadList(e.data(), 3), area, map.data()));
  EXPECT_EQ(map[2], 15u);
  EXPECT_EQ(map[5], 13u);
  e = Entries({1, 2, 3, 4, 5});
  EXPECT_FALSE(bbm::kit::MapBootArea(bbm::kit::BadList(e.data(), 5), area, map.data()));
  EXPECT_EQ(map[4], 12u);  // filled up to the block whose replacement failed
}

}  // namespace
