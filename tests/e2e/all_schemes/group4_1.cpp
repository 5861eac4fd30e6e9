// The all-schemes job rows of the schemes whose expected rows are in expected/group4_1.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup4_1() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[0x145] = "row not yet written";  // Skip DBBT MPF BCH8 iMX6
    g.rows.push_back(Row("GenericMPFNFCIMX6BBT", 0x146).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("SkipBCH8IMX6", 0x162).Image(96).Params(QmpPartitions()));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
