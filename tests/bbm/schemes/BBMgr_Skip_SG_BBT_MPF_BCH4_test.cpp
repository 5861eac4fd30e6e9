// The form of the sixteen-partition table scheme that builds its tables and writes none: the
// maps and gaps of its family, the top blocks left out of the selection and served with image
// data, the factory-mark style, the uncoded pages in the work space.
#include "bbm/schemes/BBMgr_Skip_SG_BBT_MPF_BCH4.h"

#include <gtest/gtest.h>

#include "sg_bbt_v2_cases.h"

namespace {

constexpr u32 kId = 309;
const bbmtest::Geometry kGeo{
    .dev_blocks = 64, .img_blocks = 64, .max_bad = 8, .main_words = 2048, .spare_words = 64};

TEST(SkipSgBbtMpfBch4, PartitionMapsAndTheTopTwoGoodBlocks) { sgv2cases::ExpectPartitionMaps(kId); }
TEST(SkipSgBbtMpfBch4, GapsLeaveTheSelectionTheTableBlocksStayOut) {
  sgv2cases::ExpectSelection(kId, false);
}
TEST(SkipSgBbtMpfBch4, NoTableIsWritten) { sgv2cases::ExpectTablePages(kId, 0); }
TEST(SkipSgBbtMpfBch4, RefusedSettingsAndDevices) { sgv2cases::ExpectRefusals(kId, false); }

TEST(SkipSgBbtMpfBch4, ImageDataOnTheTopBlocksAndUncodedPagesInTheWorkSpace) {
  bbmtest::SchemeHarness h(kGeo);
  // The partition's data covers the two top blocks: they are programmed from the image.
  sgv2cases::SetKeys(h, {{0, 63, 64}});
  h.Create(kId);
  auto& s = h.as<BBMgr_Skip_SG_BBT_MPF_BCH4>();
  EXPECT_EQ(s.BB_QueryStyle(), BadBlockMgr::BBMARK_DEFAULT);
  ASSERT_FALSE(h.Scan(bbmtest::Same({})));
  const auto dev = h.Program();
  for (u32 p = 0; p < 4; ++p) EXPECT_EQ(dev[1].at({63, p}), h.ImagePage(63, p));
  const u32 page = s.m_page_bytes;
  const sgv2cases::Bytes head(s.m_core.PageImage(1, 2), s.m_core.PageImage(1, 2) + page);
  sgv2cases::Bytes want = sgv2cases::Header(1, 64, 0);
  want.resize(page, 0xFF);
  EXPECT_EQ(head, want);
  const sgv2cases::Bytes bitmap(s.m_core.PageImage(1, 1), s.m_core.PageImage(1, 1) + page);
  EXPECT_EQ(bitmap, sgv2cases::Bytes(page, 0xFF));
}

}  // namespace
