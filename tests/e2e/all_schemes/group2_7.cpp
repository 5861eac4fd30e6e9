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
    g.rows.push_back(Row("BBMICERA4bitECC", 240)
                         .Device([] { return e2e::LargePageDevice(256); })
                         .Params({{"bad block detection", 2, ""}})
                         .Bad({{1, {}}, {2, {5}}, {3, {20, 21, 60}}, {4, {9, 33, 250}}}));
    g.uncovered[118] = "read back stops on error 553 (a padding sector translated)";
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
