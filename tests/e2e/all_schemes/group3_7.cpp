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
    g.uncovered[163] = "row not yet written";  // ADI With HiFFS System
    g.uncovered[305] = "row not yet written";  // Skip BBT With 7ByteECC
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
