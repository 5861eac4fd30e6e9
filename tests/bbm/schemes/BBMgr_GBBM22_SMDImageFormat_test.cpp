// The "GBBM v2.2 for SMD Image Format" scheme: the GBBM v2.2 layout's shared checks, and its debug
// line for block 511.
#include "bbm/schemes/BBMgr_GBBM22_SMDImageFormat.h"

#include <gtest/gtest.h>

#include "gbbm22_cases.h"

namespace {

const gbbm22cases::Scheme kScheme{95, "GBBM v2.2 for SMD Image Format"};

TEST(Gbbm22SmdScheme, InitializeReadsThePartitionsAndTheAreas) {
  gbbm22cases::InitializeReadsThePartitionsAndTheAreas(kScheme);
}
TEST(Gbbm22SmdScheme, LayoutPerSocket) { gbbm22cases::LayoutPerSocket(kScheme); }
TEST(Gbbm22SmdScheme, SmallPagesByteForByte) { gbbm22cases::SmallPagesByteForByte(kScheme); }
TEST(Gbbm22SmdScheme, SixteenBitSmallPagesAreDoubled) {
  gbbm22cases::SixteenBitSmallPagesAreDoubled(kScheme);
}
TEST(Gbbm22SmdScheme, LargePagesCarryTheCodeOfEachPart) {
  gbbm22cases::LargePagesCarryTheCodeOfEachPart(kScheme);
}
TEST(Gbbm22SmdScheme, MapsLongerThanThePagesHoldFailTheSocket) {
  gbbm22cases::MapsLongerThanThePagesHoldFailTheSocket(kScheme);
}
TEST(Gbbm22SmdScheme, UnsupportedPagesAndRanges) {
  gbbm22cases::UnsupportedPagesAndRanges(kScheme);
}

TEST(Gbbm22SmdScheme, DebugLinesOfConstructionAndOfBlock511) {
  // The device has 1024 blocks because the reserved area set below, 516 blocks from 508, must end
  // exactly at its last block (508 + 516 = 1024).
  bbmtest::SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024});
  gbbm22cases::SetParams(h, {0, 100, 508, 516});  // U = 508: block 511 is control block 3
  ose::console_clear();
  h.Create(kScheme.id);
  // Create also runs Initialize, which may print lines of its own, so the constructor's line is
  // searched for and not compared with the whole text.
  EXPECT_NE(ose::console_text().find("BBMgr_GBBM22_SMDImageFormat::ctor\n"), std::string::npos);
  ASSERT_FALSE(h.Scan({}));
  // Removes the output of Create and Scan, so that what follows can only come from PageDataGet.
  ose::console_clear();
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  h.scheme().PageDataGet(511, 0, mode, data, info);
  EXPECT_EQ(ose::console_text(), "block_num = 511, blk_num = 3\n");
  h.scheme().PageDataGet(510, 0, mode, data, info);
  // The console is not cleared between the two calls. Unchanged text therefore shows that block
  // 510, control block 2, prints nothing.
  EXPECT_EQ(ose::console_text(), "block_num = 511, blk_num = 3\n");
}

}  // namespace
