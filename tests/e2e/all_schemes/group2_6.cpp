// The all-schemes job rows of the schemes whose expected rows are in expected/group2_6.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup2_6() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[77] = "row not yet written";   // Samsung GBBM2.2 For PIA File
    g.uncovered[172] = "row not yet written";  // XSR with ADI solution
    g.rows.push_back(Row("MotorolaNAND", 174));
    g.uncovered[146] = "row not yet written";  // EMP File System for SDKR2A
    g.uncovered[222] = "row not yet written";  // Lexmark RBA style
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
