// The all-schemes job rows of the schemes whose expected rows are in expected/group1_3.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_3() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipWithPartitionStyle", 66).Image(96).Params(SmpPartitions()));
    g.uncovered[120] = "row not yet written";  // Skip with Partition style
    g.rows.push_back(Row("SkipWithPartitionStyle", 149).Image(96).Params(SmpPartitions()));
    g.uncovered[105] = "row not yet written";  // Marvell File System
    g.uncovered[136] = "row not yet written";  // Infinion Multiple Partitions style
    g.rows.push_back(Row("MultipleParitionSkipForMLC", 153).Image(96).Params(QmpPartitions()));
    g.uncovered[160] = "row not yet written";  // Multi-Partition w NFC an BBT
    g.uncovered[84] = "row not yet written";   // Skip with DPS
    g.rows.push_back(Row("BBMReadBack", 140));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
