// Expected registrations: scheme family group 2, part 7.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

namespace {
// Skip_SG_BBT serves pages of 2048 data words; the multi bad-block table needs 2048-byte pages.
const Geometry kLargePage{.main_words = 2048, .spare_words = 64};
}  // namespace

const std::vector<ExpectedScheme>& ExpectedGroup2_7() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Skip_SG_BBT", 227, "..\\BBMgr_Skip_SG_BBT", "BBMgr_SG_BBT: dtor\nBBMgr_Skip: dtor\n",
       nullptr, &kLargePage, 48},
      {"Skip_SG_BBT_MPF", 244, "..\\BBMgr_Skip_SG_BBT_MPF",
       "BBMgr_SG_BBT_MPF: dtor\nBBMgr_Skip: dtor\n", nullptr, nullptr, 48},
      {"Multi bad block scheme multi partition style", 249, "..\\BBMgr_MBBS_MPF_BCH4",
       "BBMgr_MBBS_MPF_BCH4: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n", nullptr, &kLargePage},
      {"MPF MECC", 234, "..\\BBMgr_MPF_MECC",
       "BBMgr_MPF_MECC: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"BBM ICERA 4bit ECC", 240, "..\\BBMgr_ICERA_4bitECC", "BBMgr_ICERA_4bitECC: dtor\n"},
      {"Pantech Bad Block Management", 118, "..\\BBMgr_PantechH9_Skip",
       "BBMgr_PantechH9_Skip: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
