// Expected registrations: scheme family group 3, part 6.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

namespace {
// The two-copy table schemes take pages of 2048 data words.
const Geometry kTablePages{.main_words = 2048, .spare_words = 64};
}  // namespace

const std::vector<ExpectedScheme>& ExpectedGroup3_6() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Skip SG BBT MPF V2", 272, "..\\BBMgr_Skip_SG_BBT_MPF_V2",
       "BBMgr_Skip_SG_BBT_MPF_V2: dtor\nBBMgr_Skip: dtor\n", nullptr, &kTablePages, 48},
      {"Skip SG BBT MPF V2 2PBBT", 303, "..\\BBMgr_Skip_SG_BBT_MPF_V2_2PBBT",
       "BBMgr_Skip_SG_BBT_MPF_V2_2PBBT: dtor\nBBMgr_Skip: dtor\n", nullptr, &kTablePages, 48},
      {"Skip SG BBT MPF BCH4", 309, "..\\BBMgr_Skip_SG_BBT_MPF_BCH4",
       "BBMgr_Skip_SG_BBT_MPF_BCH4: dtor\nBBMgr_Skip: dtor\n", nullptr, &kTablePages, 48},
      {"ST Skip Bad Blocks", 285, "..\\BBMgr_ST_SKIP_BBT",
       "BBMgr_ST_SKIP_BBT: dtor\nBBMgr_Skip: dtor\n", nullptr, &kTablePages},
      // The destructor writes the base's line before the base writes it again.
      {"Skip With Block0 BBT", 307, "..\\BBMgr_Skip_With_Block0_BBT",
       "BBMgr_Skip: dtor\nBBMgr_Skip: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
