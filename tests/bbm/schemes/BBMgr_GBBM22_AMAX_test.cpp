// The "AMAX GBBM v2.2" scheme: the GBBM v2.2 layout's shared checks, and its construction line.
#include "bbm/schemes/BBMgr_GBBM22_AMAX.h"

#include <gtest/gtest.h>

#include "gbbm22_cases.h"

namespace {

// The id selects the scheme in the harness and goes to each shared case with the name, so the
// layout tests below differ from those of other GBBM v2.2 schemes only in this value.
const gbbm22cases::Scheme kScheme{112, "AMAX GBBM v2.2"};

TEST(Gbbm22AmaxScheme, InitializeReadsThePartitionsAndTheAreas) {
  gbbm22cases::InitializeReadsThePartitionsAndTheAreas(kScheme);
}
TEST(Gbbm22AmaxScheme, LayoutPerSocket) { gbbm22cases::LayoutPerSocket(kScheme); }
TEST(Gbbm22AmaxScheme, SmallPagesByteForByte) { gbbm22cases::SmallPagesByteForByte(kScheme); }
TEST(Gbbm22AmaxScheme, SixteenBitSmallPagesAreDoubled) {
  gbbm22cases::SixteenBitSmallPagesAreDoubled(kScheme);
}
TEST(Gbbm22AmaxScheme, LargePagesCarryTheCodeOfEachPart) {
  gbbm22cases::LargePagesCarryTheCodeOfEachPart(kScheme);
}
TEST(Gbbm22AmaxScheme, MapsLongerThanThePagesHoldFailTheSocket) {
  gbbm22cases::MapsLongerThanThePagesHoldFailTheSocket(kScheme);
}
TEST(Gbbm22AmaxScheme, UnsupportedPagesAndRanges) {
  gbbm22cases::UnsupportedPagesAndRanges(kScheme);
}

TEST(Gbbm22AmaxScheme, ConstructionLine) {
  bbmtest::SchemeHarness h(gbbm22cases::kSmall);
  // The console is compared as a whole, so earlier output must go first. Construct is used without
  // Initialize, which keeps the expected text to the constructor's line.
  ose::console_clear();
  h.Construct(kScheme.id);
  EXPECT_EQ(ose::console_text(), "BBMgr_GBBM22_AMAX::ctor\n");
}

}  // namespace
