// The all-schemes job rows of the schemes whose expected rows are in expected/group3_6.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup3_6() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[272] = "row not yet written";  // Skip SG BBT MPF V2
    g.uncovered[303] = "row not yet written";  // Skip SG BBT MPF V2 2PBBT
    g.uncovered[309] = "row not yet written";  // Skip SG BBT MPF BCH4
    g.uncovered[285] = "row not yet written";  // ST Skip Bad Blocks
    g.rows.push_back(Row("SkipWithBlock0BBT", 307)
                         .Device([] { return e2e::LargePageDevice(128, 4, 16); })
                         .Image(100)
                         .Params({{"Check BB Marker In DataFile", 0, ""}})
                         .Bad({{1, {}}, {2, {1, 2, 3}}, {3, {5, 6, 40}}, {4, {127}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
