// The all-schemes job rows of the schemes whose expected rows are in expected/group3_4.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup3_4() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[250] = "row not yet written";  // HUMAX UBI Style
    g.uncovered[282] = "row not yet written";  // UBIFS Multiple Partition Style
    g.uncovered[260] = "row not yet written";  // H4XX UBIFS Style
    g.uncovered[253] = "row not yet written";  // HUMAX IP8855E Ubi Style
    g.uncovered[267] = "row not yet written";  // Skip Avaya
    g.rows.push_back(Row("SkipWith3ByteSAMECC", 295).Image(96).Params(QmpPartitions()));
    g.uncovered[75] = "row not yet written";  // BBM ZIMG
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
