// The all-schemes job rows of the schemes whose expected rows are in expected/group1_4.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_4() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[33] = "row not yet written";   // Samsung GBBM2
    g.uncovered[28] = "row not yet written";   // Samsung GBBM2_UPCB
    g.uncovered[16] = "row not yet written";   // Samsung Windows CE style
    g.uncovered[95] = "row not yet written";   // GBBM v2.2 for SMD Image Format
    g.uncovered[112] = "row not yet written";  // AMAX GBBM v2.2
    g.uncovered[134] = "row not yet written";  // Skip_MX31
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
