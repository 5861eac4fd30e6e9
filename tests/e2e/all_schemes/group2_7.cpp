// The all-schemes job rows of the schemes whose expected rows are in expected/group2_7.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup2_7() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[227] = "row not yet written";  // Skip_SG_BBT
    g.uncovered[244] = "row not yet written";  // Skip_SG_BBT_MPF
    g.uncovered[249] = "row not yet written";  // Multi bad block scheme multi partition style
    g.rows.push_back(Row("MPFMECC", 234).Image(96).Params(QmpPartitions({{"BBT Enabled", 0, ""}})));
    g.uncovered[240] = "row not yet written";  // BBM ICERA 4bit ECC
    g.uncovered[118] = "row not yet written";  // Pantech Bad Block Management
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
