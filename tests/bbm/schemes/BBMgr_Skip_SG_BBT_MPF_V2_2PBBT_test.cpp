// The two-page form of the sixteen-partition table scheme: each table block carries its copy
// once (pages 0 and 1), later pages are the image's; everything else as its family.
#include "bbm/schemes/BBMgr_Skip_SG_BBT_MPF_V2_2PBBT.h"

#include <gtest/gtest.h>

#include "sg_bbt_v2_cases.h"

namespace {

constexpr u32 kId = 303;

TEST(SkipSgBbtMpfV2TwoPage, PartitionMapsAndTheTopTwoGoodBlocks) {
  sgv2cases::ExpectPartitionMaps(kId);
}
TEST(SkipSgBbtMpfV2TwoPage, GapsLeaveTheSelectionAndTheTableBlocksReturn) {
  sgv2cases::ExpectSelection(kId, true);
}
TEST(SkipSgBbtMpfV2TwoPage, EachCopyOnceThenImagePages) { sgv2cases::ExpectTablePages(kId, 2); }
TEST(SkipSgBbtMpfV2TwoPage, TablesReadBackFromEitherCopy) { sgv2cases::ExpectReadBack(kId); }
TEST(SkipSgBbtMpfV2TwoPage, RefusedSettingsAndDevices) { sgv2cases::ExpectRefusals(kId, true); }

}  // namespace
