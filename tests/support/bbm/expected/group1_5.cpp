// Expected registrations: scheme family group 1, part 5.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup1_5() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Datalight FlashFX Pro 3.0", 76, "..\\BBMgr_Datalight_v3", "BBMgrDatalight_v3: dtor\n"},
      {"Monahans BBM", 108, "..\\BBMgr_Monahans", "BBMgr_Monahans: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
