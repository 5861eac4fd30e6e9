// The all-schemes job rows of the schemes whose expected rows are in expected/group3_7.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup3_7() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipMTK8636", 290));
    g.uncovered[302] = "row not yet written";  // MP BBT with 12BitECC
    g.uncovered[269] = "row not yet written";  // Skip SNS
    g.uncovered[286] = "row not yet written";  // BBM_Reserve_BBT
    g.uncovered[287] = "row not yet written";  // BBM Mixed MM2012
    // The replacement area is 78-95: map copies on 78 and 79.
    g.rows.push_back(Row("ADIWithHiFFSSystem", 163)
                         .Image(80)
                         .Params({{"HiFFS Version", 0, ""}, {"BootCode SizeBlock", 4, ""}})
                         .Bad({{1, {}}, {2, {2, 30}}, {3, {78, 95}}, {4, {5, 50, 94}}}));
    g.uncovered[305] = "row not yet written";  // Skip BBT With 7ByteECC
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
