// Expected registrations: scheme family group 2, part 4 (the Monahans relocation family, the
// Datalight FlashFX Pro 3.3 and 4.1 schemes and the Monahans and FlashFX 4.1 composite).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup2_4() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Datalight FlashFX Pro 4.1", 210, "..\\BBMgr_Datalight_v41",
       "BBMgrDatalight_v41 Destruct()\nBBMgrDatalight_v3: dtor\n"},
      {"FlashFX Pro 4.1 with OMAP", 212, "..\\BBMgr_Datalight_v41_OMAP",
       "BBMgrDatalight_v41_OMAP Destruct()\nBBMgrDatalight_v3: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
