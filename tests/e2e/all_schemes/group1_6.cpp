// The all-schemes job rows of the schemes whose expected rows are in expected/group1_6.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_6() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[51] = "row not yet written";
    g.uncovered[65] = "row not yet written";
    g.uncovered[156] = "row not yet written";
    g.uncovered[111] = "row not yet written";
    g.uncovered[99] = "row not yet written";
    g.uncovered[157] = "row not yet written";
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
