// Expected registrations: scheme family group 2, part 6.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

// Supplies five rows whose chains are matched literally, including the tab in the row 146. The
// empty chain of row 174 means that only the common BadBlockMgr line is expected when the object
// goes away.
const std::vector<ExpectedScheme>& ExpectedGroup2_6() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Samsung GBBM2.2 For PIA File", 77, "..\\BBMgr_GBBM2_PIA_RFS121",
       "BBMgr_GBBM2_PIA_RFS121: dtor\n"},
      {"XSR with ADI solution", 172, "..\\BBMgr_ADI_XSR", "BBMgr_ADI_XSR: dtor\n"},
      {"Motorola NAND", 174, "..\\BBMgr_Motorola_NAND", ""},
      {"EMP File System for SDKR2A", 146, "..\\BBMgr_EMP_SDKR2A", "BBMgr_EMP_SDKR2A:\tdtor\n"},
      {"Lexmark RBA style", 222, "..\\BBMgr_Lexmark_RBA", "BBMgrLexmarkRBA: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
