// Expected registrations: scheme family group 2, part 5.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

// Supplies six rows keyed by ID rather than by name: MTK_MTD_MP with ID 214 here has the same name
// as the row with ID 213 in group 2, part 1. Row 185 starts its chain at BBMgr_Qualcomm, with no
// line of its own.
const std::vector<ExpectedScheme>& ExpectedGroup2_5() {
  static const std::vector<ExpectedScheme> kRows = {
      {"HYUNDAI", 218, "..\\BBMgr_HyundaiTelecom", "BBMgrHYUNDAI: dtor\n"},
      {"MTK_MTD_MP", 214, "..\\BBMgr_TD_HIFFS", "BBMgr_TD_HIFFS: dtor\n"},
      {"WSP NAND Training", 148, "..\\BBMgr_MTK_WSP", "BBMgr_MTK_WSP: dtor\n"},
      {"MTK WCT/SE2/CS5 Style", 178, "..\\BBMgr_MTK_WCT",
       "BBMgr_MTK_WCT: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"MTK WCT/SE2/CS5 Style V306", 185, "..\\BBMgr_MTK_WCT_V306",
       "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"MTK WCT/SE2/CS5 Style V310", 232, "..\\BBMgr_MTK_WCT_V310",
       "BBMgr_MTK_WCT_V310: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
