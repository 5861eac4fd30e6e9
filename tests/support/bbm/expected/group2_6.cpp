// Expected registrations: scheme family group 2, part 6.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup2_6() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Motorola NAND", 174, "..\\BBMgr_Motorola_NAND", ""},
      {"EMP File System for SDKR2A", 146, "..\\BBMgr_EMP_SDKR2A", "BBMgr_EMP_SDKR2A:\tdtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
