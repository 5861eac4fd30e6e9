// The all-schemes job rows of the schemes whose expected rows are in expected/group2_3.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup2_3() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("GenericMPFNFCIMXECCBBT", 173).Image(96).Params(QmpPartitions()));
    g.uncovered[220] = "row not yet written";  // Generic MPF NFC BBT ECC
    g.uncovered[184] = "row not yet written";  // Multiple Partition Uboot
    g.uncovered[177] = "row not yet written";  // Skip_MX51
    g.uncovered[183] = "row not yet written";  // Skip in Partitions with Table
    g.rows.push_back(Row("SkipIMX512Kpage", 197).Image(96).Params(SmpPartitions()));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
