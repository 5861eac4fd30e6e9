// The all-schemes job rows of the schemes whose expected rows are in expected/group2_3.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup2_3() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[173] = "row not yet written";  // Generic MPF NFC_IMX_ECC & BBT
    g.uncovered[220] = "row not yet written";  // Generic MPF NFC BBT ECC
    g.uncovered[184] = "row not yet written";  // Multiple Partition Uboot
    g.uncovered[177] = "row not yet written";  // Skip_MX51
    g.uncovered[183] = "row not yet written";  // Skip in Partitions with Table
    g.uncovered[197] = "row not yet written";  // Skip_iMX51_2Kpage
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
