// The all-schemes job rows of the schemes whose expected rows are in expected/group1_6.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_6() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[51] = "row not yet written";   // Voicemate2
    g.uncovered[65] = "row not yet written";   // Voicemate2
    g.uncovered[156] = "row not yet written";  // Mixed style Multiple Partition
    g.uncovered[111] = "row not yet written";  // Samsung PocketMory Filesystem
    g.uncovered[99] = "row not yet written";   // MTK File Trans format
    g.uncovered[157] = "row not yet written";  // MTK NAND FDM 4.5
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
