// The all-schemes job rows of the schemes whose expected rows are in expected/group2_5.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup2_5() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[218] = "row not yet written";  // HYUNDAI
    g.rows.push_back(Row("MTKMTDMP", 214));
    g.uncovered[148] = "row not yet written";  // WSP NAND Training
    g.uncovered[178] = "row not yet written";  // MTK WCT/SE2/CS5 Style
    g.uncovered[185] = "row not yet written";  // MTK WCT/SE2/CS5 Style V306
    g.uncovered[232] = "row not yet written";  // MTK WCT/SE2/CS5 Style V310
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
