// The all-schemes job rows of the schemes whose expected rows are in expected/group3_2.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup3_2() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipECCBL", 261)
                         .Image(96)
                         .Params(QmpPartitions({{"Check BB Marker In DataFile", 0, ""}})));
    g.uncovered[117] = "row not yet written";  // L5000 Multiple Partition style
    g.rows.push_back(Row("QMPV21EnWithBBLimitation", 298).Image(96).Params(Qmp21Partitions()));
    g.uncovered[306] = "row not yet written";  // Qualcomm Multi PartFormat 2.1
    g.uncovered[300] = "row not yet written";  // BBM GXO
    g.uncovered[263] = "row not yet written";  // Datalight FlashFX Tera
    g.uncovered[279] = "row not yet written";  // Qualcomm V2.1 FlashFXPro 4
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
