// Expected registrations: scheme family group 2, part 4 (the Monahans relocation family, the
// Datalight FlashFX Pro 3.3 and 4.1 schemes and the Monahans and FlashFX 4.1 composite).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

// Supplies ten rows from a static vector filled on the first call. Chains here run from one line
// to two: 201 expects a single line before the common base line, while 208 expects its own
// "Destruct()" line and then that of BBMgrDatalight_v33.
const std::vector<ExpectedScheme>& ExpectedGroup2_4() {
  // The rows 210 and 212 both end in the BBMgrDatalight_v3 line, not a v33 one, and the comparison
  // is literal, so the two similar names must not be merged.
  static const std::vector<ExpectedScheme> kRows = {
      {"Monahans with AtmelECC", 201, "..\\BBMgr_Monahans_AtmelECC",
       "BBMgr_Monahans_AtmelECC: dtor\n"},
      {"Monahans with InternalECC", 230, "..\\BBMgr_Monahans_InternalECC",
       "BBMgr_Monahans_InternalECC: dtor\n"},
      {"Monahans with InternalECC V2", 233, "..\\BBMgr_Monahans_InternalECC_V2",
       "BBMgr_Monahans_InternalECC_V2: dtor\n"},
      {"Monahans with BCH ECC", 248, "..\\BBMgr_Monahans_with_BCH_ECC", "BBMgr_Monahans: dtor\n"},
      {"Boot Rom", 225, "..\\BBMgr_BootRom", "BBMgr_BootRom: dtor\n"},
      {"Datalight FlashFX Pro 3.3", 206, "..\\BBMgr_Datalight_v33", "BBMgrDatalight_v33: dtor\n"},
      {"FlashFX Pro 3.3 with BCM5892", 208, "..\\BBMgr_Datalight_v33_BCM5892",
       "BBMgrDatalight_v33_BCM5892 Destruct()\nBBMgrDatalight_v33: dtor\n"},
      {"Datalight FlashFX Pro 4.1", 210, "..\\BBMgr_Datalight_v41",
       "BBMgrDatalight_v41 Destruct()\nBBMgrDatalight_v3: dtor\n"},
      {"FlashFX Pro 4.1 with OMAP", 212, "..\\BBMgr_Datalight_v41_OMAP",
       "BBMgrDatalight_v41_OMAP Destruct()\nBBMgrDatalight_v3: dtor\n"},
      {"Monahans_FX41_MIX", 236, "..\\BBMgr_Monahans_FX41_MIX", "BBMgr_Monahans_FX41_MIX: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
