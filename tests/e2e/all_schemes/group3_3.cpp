// The all-schemes job rows of the schemes whose expected rows are in expected/group3_3.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup3_3() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("GenericMPFNFCIMX25BBT", 252).Image(96).Params(QmpPartitions()));
    g.uncovered[270] = "row not yet written";  // Generic MPF IMX27 BBT
    g.rows.push_back(Row("GenericMPFNFCIMX28BBT", 281).Image(96).Params(QmpPartitions()));
    g.uncovered[289] = "row not yet written";  // Generic MPF NFC BBT ECC
    g.uncovered[291] = "row not yet written";  // Generic MPF NFC BBT ECC
    g.uncovered[304] = "row not yet written";  // Generic MPF NFC BBT ECC
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
