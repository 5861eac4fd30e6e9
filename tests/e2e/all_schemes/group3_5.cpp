// The all-schemes job rows of the schemes whose expected rows are in expected/group3_5.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup3_5() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[275] = "row not yet written";  // RBALGE25
    g.uncovered[277] = "row not yet written";  // RBALGE14
    g.uncovered[280] = "row not yet written";  // RBALGE22
    g.uncovered[193] = "row not yet written";  // BCM Rererved Style
    g.uncovered[262] = "row not yet written";  // Samsung GBBM2 XSR
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
