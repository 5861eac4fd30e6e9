// The all-schemes job rows of the schemes whose expected rows are in expected/group1_5.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_5() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[76] = "row not yet written";   // Datalight FlashFX Pro 3.0
    g.uncovered[108] = "row not yet written";  // Monahans BBM
    g.uncovered[127] = "row not yet written";  // PAN No Map style
    g.uncovered[141] = "row not yet written";  // TI X-Loader and FFX3.0
    g.uncovered[142] = "row not yet written";  // FlashFX Pro 3.0 with MarvelECC
    g.uncovered[152] = "row not yet written";  // BBM ICERA
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
