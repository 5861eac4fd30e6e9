// Expected registrations: scheme family group 3, part 7 (mark-check, table, SN-area,
// relocation and boot-table schemes).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup3_7() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Skip MTK8636", 290, "..\\BBMgr_Skip_MTK8636",
       "BBMgr_Skip_MTK8636: dtor\nBBMgr_Skip: dtor\n"},
      {"MP BBT with 12BitECC", 302, "..\\BBMgr_MP_BBT_with_12BitECC",
       "BBMgr_MP_BBT_with_12BitECC: dtor\nBBMgr_Skip: dtor\n"},
      // The destructor writes the base's line itself, then the base's destructor writes it.
      {"Skip SNS", 269, "..\\BBMgr_Skip_SNS", "BBMgr_Skip: dtor\nBBMgr_Skip: dtor\n"},
      {"BBM_Reserve_BBT", 286, "..\\BBMgr_Reserve_BBT", ""},
      {"BBM Mixed MM2012", 287, "..\\BBMgr_Mixed_MM2012", ""},
      {"ADI With HiFFS System", 163, "..\\BBMgr_HiFFS_ADI", "BBMgr_ADI_HiFFS: dtor\n"},
      {"Skip BBT With 7ByteECC", 305, "..\\BBMgr_Skip_BBT_with_7ByteECC",
       "BBMgr_SkipWithBBT7ByteECC: dtor\nBBMgr_Skip: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
