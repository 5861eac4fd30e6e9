// The all-schemes job rows of the schemes whose expected rows are in expected/group4_1.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup4_1() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[0x145] = "row not yet written";  // Skip DBBT MPF BCH8 iMX6
    g.uncovered[0x146] = "row not yet written";  // Generic MPF NFC IMX6 BBT
    g.uncovered[0x162] = "row not yet written";  // Skip BCH8 iMX6
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
