// Marvell Multiple Partition style: the QMP partition template under the MMP keys, and the fixed
// mark list of spare bytes 0 and 90.
#include "bbm/schemes/BBMgr_MarvellMPF.h"

#include <gtest/gtest.h>

#include "qmp_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;

constexpr u32 kId = 283;

TEST(MarvellMpfScheme, TheTemplateUnderTheMmpKeys) {
  qmpcases::ExpectTemplateBehaviour(kId, 16, "MMP Partition",
                                    {.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
  SchemeHarness h;
  // The helper writes under its default QMP prefix here, so a scheme that fell back to those keys
  // would be created without error. The expected message names the first MMP key instead.
  qmpcases::SetQmp(h, {{2, 20, 15}});  // QMP keys only
  h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: MMP Partition 1 Start");
}

TEST(MarvellMpfScheme, MarksInSpareBytesZeroAndNinety) {
  {
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .main_words = 4096, .spare_words = 224});
    qmpcases::SetQmp(h, {}, 16, "MMP Partition");
    h.host().set_param("Special BB Mark Valid", 1);  // not read by this scheme
    // If the offset were honoured, entry 7 of the list would be nonzero and the exact comparison
    // below would fail.
    h.host().set_param("Bad Block Marker Offset", 7);
    BadBlockMgr& x = h.Create(kId);
    ASSERT_TRUE(x.HasSpecialBBmark());
    // One entry per spare word plus a closing 15: 224 spare words give 225 entries, with the 15 at
    // index 224.
    std::vector<u16> want(225, 0);
    want[0] = want[90] = 3;
    want[224] = 15;
    EXPECT_EQ(std::vector<u16>(x.GetSpecialBBmark(), x.GetSpecialBBmark() + 225), want);
    EXPECT_EQ(x.QueryExpOnChipECCState(0), 0u);

    const auto codes = *h.SpecialMarks();
    std::vector<u8> page(4096 + 224, 0xFF);
    // The two marks count together: 0x00 in byte 0 alone or in byte 90 alone leaves the block
    // good, and only both make it bad.
    page[4096] = 0x00;
    EXPECT_FALSE(h.SpecialMarkFindsBad(codes, page));
    page[4096 + 90] = 0x00;
    EXPECT_TRUE(h.SpecialMarkFindsBad(codes, page));
    page[4096] = 0xFF;
    EXPECT_FALSE(h.SpecialMarkFindsBad(codes, page));
  }
  {
    SchemeHarness w({.dev_blocks = 16,
                     .img_blocks = 16,
                     .main_words = 2048,
                     .spare_words = 112,
                     .bus_width = 16});
    qmpcases::SetQmp(w, {}, 16, "MMP Partition");
    BadBlockMgr& y = w.Create(kId);
    // Entries count 16-bit words here, so spare byte 90 falls in word 90 / 2 = 45, and the code is
    // 1 instead of 3.
    std::vector<u16> want16(113, 0);
    want16[0] = want16[45] = 1;
    want16[112] = 15;
    EXPECT_EQ(std::vector<u16>(y.GetSpecialBBmark(), y.GetSpecialBBmark() + 113), want16);
  }

  SchemeHarness bad_bus({.dev_blocks = 16, .img_blocks = 16, .bus_width = 32});
  // The partition keys are supplied so that the bus width, not a missing parameter, is what stops
  // Create.
  qmpcases::SetQmp(bad_bus, {}, 16, "MMP Partition");
  bad_bus.ExpectError([&] { bad_bus.Create(kId); }, 553,
                      "device data width specified niether 16 nor 8!?");
}

}  // namespace
