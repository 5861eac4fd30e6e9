// The all-schemes job rows of the schemes whose expected rows are in expected/group1_5.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_5() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // The reserve is the top 12 blocks (500-511).
    g.rows.push_back(Row("DatalightFlashFXPro30", 76)
                         .Device([] { return e2e::LargePageDevice(512, 4, 20); })
                         .Image(12)
                         .Bad({{1, {}}, {2, {1, 2, 3}}, {3, {505, 511}}, {4, {7, 509, 510}}}));
    g.uncovered[108] = "row not yet written";
    g.uncovered[127] = "row not yet written";
    g.uncovered[141] = "row not yet written";
    g.uncovered[142] = "row not yet written";
    g.rows.push_back(Row("BBMICERA", 152)
                         .Device([] { return e2e::LargePageDevice(256, 4, 16); })
                         .Params({{"bad block detection", 2, ""}})
                         .Bad({{1, {}}, {2, {5}}, {3, {20, 21, 60}}, {4, {9, 33, 250}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
