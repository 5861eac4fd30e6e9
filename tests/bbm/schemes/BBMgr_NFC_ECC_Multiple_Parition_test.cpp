// NFC MPF: the generic multiple-partition layout with its own mark record and bad blocks filled
// with zeros.
#include "bbm/schemes/BBMgr_NFC_ECC_Multiple_Parition.h"

#include <gtest/gtest.h>

#include "hw/lm_phapi.h"
#include "partition_cases.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::Part;

constexpr u32 kNfc = 129;
// Each window has four blocks to spare: 19 for 15 of data and 20 for 16. Blocks 0, 1 and 41 to 63
// are in neither.
const std::vector<Part> kParts = {{2, 20, 15}, {21, 40, 16}};

TEST(NfcMpfScheme, OwnMarkRecordOnEveryDevice) {
  for (u32 main_words : {512u, 2048u}) {
    SCOPED_TRACE(main_words);
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .main_words = main_words});
    partcases::SetParts(h, {}, 16);
    BadBlockMgr& x = h.Create(kNfc);
    EXPECT_TRUE(x.HasSpecialBBmark());
    std::vector<u16> want(55, 0);
    want[0] = want[53] = 3;
    want[54] = 15;
    const u16* got = x.GetSpecialBBmark();
    EXPECT_EQ(std::vector<u16>(got, got + 55), want);
    // The generic scheme's record is still built, and not handed out.
    const auto& n = h.as<BBMgr_NFC_ECC_Multiple_Parition>();
    ASSERT_FALSE(n.m_special_mark_p.empty());
    // The comparison is of addresses: the scheme must return its own array, not the generic one.
    EXPECT_NE(got, n.m_special_mark_p.get());
  }
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .main_words = 1024, .bus_width = 16});
  partcases::SetParts(h, {}, 16);
  BadBlockMgr& x = h.Create(kNfc);
  const u16* got = x.GetSpecialBBmark();
  EXPECT_EQ(std::vector<u16>(got, got + 7), (std::vector<u16>{1, 0, 0, 0, 0, 1, 15}));
}

TEST(NfcMpfScheme, GenericLayoutWithBadBlocksFilledWithZeros) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
  partcases::SetParts(h, kParts, 16);
  // The parameter is 0, yet the bad blocks below are still expected to hold zeros: the fill does
  // not depend on this being switched on.
  h.host().set_param("Fill bad block with zero", 0);
  h.Create(kNfc);
  // Block 50 is in no partition and is filled too. On socket 1, 21 and 22 together push image
  // block 21 to device block 23.
  const bbmtest::SocketLists bad = {{{2}, {21, 22}, {30, 50}, {}}};
  h.ExpectLayout({bad, partcases::ExpectedMaps(64, kParts, bad)});
  const auto dev = h.Program();
  const std::vector<u8> zeros(528, 0);
  for (u32 s = 0; s < 4; ++s)
    for (u32 b : bad[s]) {
      EXPECT_EQ(dev[s].at({b, 0}), zeros);
      EXPECT_EQ(dev[s].at({b, 1}), zeros);
      // The fill covers pages 0 and 1 and does not run on through the block: page 2 stays
      // unwritten.
      EXPECT_EQ(dev[s].count({b, 2}), 0u);
    }
  EXPECT_EQ(dev[1].at({23, 0}), h.ImagePage(21, 0));
}

TEST(NfcMpfScheme, OtherBusWidthsCannotBeBuilt) {
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .bus_width = 32});
  bbmtest::ExpectHostError([&] { h.Construct(kNfc); }, 553,
                           "device data width specified niether 16 nor 8!?",
                           BBMgr_NFC_ECC_Multiple_Parition::kSchemeFile);
  // The constructor's error must leave no aligned buffer held, as no object exists whose
  // destructor could release it.
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), 0);
}

}  // namespace
