// The all-schemes job rows of the schemes whose expected rows are in expected/group2_2.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup2_2() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[86] = "row not yet written";   // BroadCom XOR Remapping
    g.uncovered[182] = "row not yet written";  // NComputing L300 0.4
    g.rows.push_back(Row("HarmanMultiplePartitionStyle", 190).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("QualcommMultiplePartitionStyle", 217).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("QMPWithSpecialBBMark", 219).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("SkipWithPartitionV21Style", 215).Image(96).Params(SmpPartitions()));
    g.rows.push_back(Row("HarmanMultiplePartitionV2Style", 221).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("QMPWithBRCMECC", 231).Image(96).Params(QmpPartitions()));
    g.uncovered[237] = "row not yet written";  // Skip MPF BTSS
    g.uncovered[243] = "row not yet written";  // Multi bad block scheme multi partition style
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
