// The sixteen-partition scheme with both table copies twice in each table block: partition
// maps, selection, the four coded pages of each table block byte for byte, the read-back of
// BBT0 or BBT1, and the refused settings.
#include "bbm/schemes/BBMgr_Skip_SG_BBT_MPF_V2.h"

#include <gtest/gtest.h>

#include "sg_bbt_v2_cases.h"

namespace {

constexpr u32 kId = 272;

TEST(SkipSgBbtMpfV2, PartitionMapsAndTheTopTwoGoodBlocks) { sgv2cases::ExpectPartitionMaps(kId); }
TEST(SkipSgBbtMpfV2, GapsLeaveTheSelectionAndTheTableBlocksReturn) {
  sgv2cases::ExpectSelection(kId, true);
}
TEST(SkipSgBbtMpfV2, EachCopyTwiceInItsBlockByteForByte) { sgv2cases::ExpectTablePages(kId, 4); }
TEST(SkipSgBbtMpfV2, TablesReadBackFromEitherCopy) { sgv2cases::ExpectReadBack(kId); }
TEST(SkipSgBbtMpfV2, RefusedSettingsAndDevices) { sgv2cases::ExpectRefusals(kId, true); }

TEST(SkipSgBbtMpfV2, AnsweredTableQueries) {
  bbmtest::SchemeHarness h(
      {.dev_blocks = 64, .img_blocks = 64, .max_bad = 8, .main_words = 2048, .spare_words = 64});
  sgv2cases::SetKeys(h, {{0, 63, 50}});
  auto& s = h.Create(kId);
  EXPECT_EQ(s.BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
  EXPECT_EQ(s.BB_TableGetNumPages(), 4);
  const std::vector<bbmtest::TableRead> reads = h.TableScan({});
  EXPECT_EQ(reads,
            (std::vector<bbmtest::TableRead>{{0, 63, 0}, {1, 63, 1}, {2, 62, 0}, {3, 62, 1}}));
  int block = -7, page = -7;
  EXPECT_EQ(s.BB_TableQueryPage(4, block, page), 0);
  EXPECT_EQ(block, -7);
  EXPECT_EQ(s.BB_GetBadBlockInfo(nullptr), false);
}

TEST(SkipSgBbtMpfV2, TablePagesNeedNoImageBehindThem) {
  // An image of 32 blocks on 64: the table pages come from the tables, the other pages of the
  // table blocks lie past the image and carry nothing.
  bbmtest::Geometry g = sgv2cases::Geo(64, 8);
  g.img_blocks = 32;
  bbmtest::SchemeHarness h(g);
  sgv2cases::SetKeys(h, {{0, 31, 20}});
  auto& s = h.Create(kId);
  ASSERT_FALSE(h.Scan(bbmtest::Same({})));
  ImagePageInfo info = h.Window();
  u8* data[4] = {};
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  s.PageDataGet(63, 3, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  EXPECT_EQ(sgv2cases::Bytes(data[2], data[2] + 2112), sgv2cases::Coded(sgv2cases::Bitmap({})));
  s.PageDataGet(63, 4, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
  EXPECT_EQ(data[0], nullptr);
  // A whole job on it: only the partition's data and the table pages are written.
  h.Program();
}

}  // namespace
