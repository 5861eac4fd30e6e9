// Expected registrations: scheme family group 1, part 5.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

namespace {
// PAN No Map looks its boot area up by the page geometry: 512-word pages of 32 pages.
const Geometry kPanGeometry{.pages_per_block = 32};
}  // namespace

const std::vector<ExpectedScheme>& ExpectedGroup1_5() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Datalight FlashFX Pro 3.0", 76, "..\\BBMgr_Datalight_v3", "BBMgrDatalight_v3: dtor\n"},
      {"Monahans BBM", 108, "..\\BBMgr_Monahans", "BBMgr_Monahans: dtor\n"},
      {"PAN No Map style", 127, "..\\BBMgr_PAN_No_Map", "BBMgrPAN_No_Map: dtor\n", nullptr,
       &kPanGeometry},
      {"TI X-Loader and FFX3.0", 141, "..\\BBMgr_TI_XL_FFX3", "BBMgr_TI_XL_FFX3: dtor\n"},
      {"FlashFX Pro 3.0 with MarvelECC", 142, "..\\BBMgr_Datalight_v3_MVECC",
       "BBMgrDatalight_v3MVECC: dtor\n"},
      {"BBM ICERA", 152, "..\\BBMgr_ICERA", "BBMgr_ICERA: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
