// Expected registrations: scheme family group 3, part 4 (the UBI header-block schemes, the Avaya
// header page, the QMP walk without order checks, ZIMG).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup3_4() {
  static const std::vector<ExpectedScheme> kRows = {
      {"HUMAX UBI Style", 250, "..\\BBMgr_HUMAX_UBI",
       "BBMgr_HUMAXUBI: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"UBIFS Multiple Partition Style", 282, "..\\BBMgr_UBIFS",
       "BBMgr_UBIFSMPF: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"H4XX UBIFS Style", 260, "..\\BBMgr_H4XX_UBIFS",
       "BBMgr_H4XX_UBIFS: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      // The IP8855E class prints the HUMAX UBI scheme's destructor line.
      {"HUMAX IP8855E Ubi Style", 253, "..\\BBMgr_IP8850E_MICRON_UBI",
       "BBMgr_HUMAXUBI: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      // The Avaya class prints the skip scheme's line before BBMgr_Skip's own.
      {"Skip Avaya", 267, "..\\BBMgr_Skip_Avaya", "BBMgr_Skip: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip With 3ByteSAMECC", 295, "..\\BBMgr_Skip_With_3ByteSAMECC",
       "BBMgr_Skip_With_3ByteSAMECC: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"BBM ZIMG", 75, "..\\BBMgr_BBM_ZIMG",
       "BBMgr_BBM_ZIMG: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
