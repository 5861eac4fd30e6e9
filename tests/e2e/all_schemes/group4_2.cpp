// The all-schemes job rows of the schemes whose expected rows are in expected/group4_2.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup4_2() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipDBBTMPFBCH16IMX6", 0x14D).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("SkipDBBTMPFBCH16IMX6B", 0x15D).Image(96).Params(QmpPartitions()));
    g.uncovered[0x156] = "row not yet written";  // Skip DBBT MPF iMX6 D3
    g.uncovered[0x161] = "row not yet written";  // Skip DBBT MPF iMX6 D3 EB
    g.uncovered[0x15a] = "row not yet written";  // Mixed DBBT MPF BCH4 iMX6
    g.uncovered[0x152] = "row not yet written";  // Skip DBBT MPF BCH4 iMX6
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
