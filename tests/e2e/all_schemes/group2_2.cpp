// The all-schemes job rows of the schemes whose expected rows are in expected/group2_2.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup2_2() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[86] = "row not yet written";   // BroadCom XOR Remapping
    g.uncovered[182] = "row not yet written";  // NComputing L300 0.4
    g.uncovered[190] = "row not yet written";  // Harman Multiple Partition style
    g.uncovered[217] = "row not yet written";  // Qualcomm Multiple Partition style
    g.uncovered[219] = "row not yet written";  // QMP with Special BB Mark
    g.uncovered[215] = "row not yet written";  // Skip with Partition V21 style
    g.uncovered[221] = "row not yet written";  // Harman Multiple Partition V2 style
    g.uncovered[231] = "row not yet written";  // QMP with BRCM ECC
    g.uncovered[237] = "row not yet written";  // Skip MPF BTSS
    g.uncovered[243] = "row not yet written";  // Multi bad block scheme multi partition style
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
