// Expected registrations: scheme family group 4, part 2.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

// Supplies six rows that all expect the same two destructor lines, BBMgr_Qualcomm and then
// BBMgr_Skip. Names and file names are recorded separately and need not agree: ID 0x15D has BCH16
// in its name and BCH8 in its file name. Lookups go by ID, here 349 in decimal.
const std::vector<ExpectedScheme>& ExpectedGroup4_2() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Skip DBBT MPF BCH16 iMX6", 0x14D, "..\\BBMgr_Skip_DBBT_MPF_BCH16_iMX6",
       "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip DBBT MPF BCH16 iMX6 B", 0x15D, "..\\BBMgr_Skip_DBBT_MPF_BCH8_iMX6_B",
       "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip DBBT MPF iMX6 D3", 0x156, "..\\BBMgr_Skip_DBBT_MPF_iMX6_D3",
       "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip DBBT MPF iMX6 D3 EB", 0x161, "..\\BBMgr_Skip_DBBT_MPF_iMX6_D3_EB",
       "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Mixed DBBT MPF BCH4 iMX6", 0x15a, "..\\BBMgr_Mixed_DBBT_MPF_BCH4_iMX6",
       "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip DBBT MPF BCH4 iMX6", 0x152, "..\\BBMgr_Skip_DBBT_MPF_BCH4_iMX6",
       "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
