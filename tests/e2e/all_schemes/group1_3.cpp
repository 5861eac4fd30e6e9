// The all-schemes job rows of the schemes whose expected rows are in expected/group1_3.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_3() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[66] = "row not yet written";   // Skip with Partition style
    g.uncovered[120] = "row not yet written";  // Skip with Partition style
    g.uncovered[149] = "row not yet written";  // Skip with Partition style
    g.uncovered[105] = "row not yet written";  // Marvell File System
    g.uncovered[136] = "row not yet written";  // Infinion Multiple Partitions style
    g.uncovered[153] = "row not yet written";  // Multiple Parition Skip for MLC
    g.uncovered[160] = "row not yet written";  // Multi-Partition w NFC an BBT
    g.uncovered[84] = "row not yet written";   // Skip with DPS
    g.rows.push_back(Row("BBMReadBack", 140));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
