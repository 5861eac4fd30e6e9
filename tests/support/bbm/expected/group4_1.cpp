// Expected registrations: scheme family group 4, part 1.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

// Supplies three rows with IDs in hexadecimal, 0x145 being 325. Their chains are identical, so a
// destructor check alone cannot tell these schemes apart; the ID and file name do.
const std::vector<ExpectedScheme>& ExpectedGroup4_1() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Skip DBBT MPF BCH8 iMX6", 0x145, "..\\BBMgr_Skip_DBBT_MPF_BCH8_iMX6",
       "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Generic MPF NFC IMX6 BBT", 0x146, "..\\BBMgr_GMPF_NFC_IMX6_BBT",
       "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip BCH8 iMX6", 0x162, "..\\BBMgr_Skip_BCH8_iMX6",
       "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
