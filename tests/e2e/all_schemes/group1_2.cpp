// The all-schemes job rows of the schemes whose expected rows are in expected/group1_2.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_2() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // Its own test's small device: 48 blocks of 16 pages, the table in each socket.
    g.rows.push_back(Row("SkipPalmOne", 39)
                         .Device([] { return e2e::ShrinkDevice(48, 16, 8); })
                         .Bad({{1, {}}, {2, {1, 2}}, {3, {5, 30, 31}}, {4, {9, 20, 21, 40, 47}}}));
    g.rows.push_back(Row("SkipBadBlocksForMLC", 98));
    g.rows.push_back(Row("SkipBadBlocksMLC2", 138));
    g.rows.push_back(Row("SkipBadBlocksMLC4", 176));
    g.rows.push_back(Row("SkipBadBlocksMLC5", 186));
    g.rows.push_back(Row("SkipBadBlocksMLC3", 139));
    g.rows.push_back(Row("ThalesNavigationSkip", 23));
    g.uncovered[150] = "row not yet written";  // Magellan Navigation large blocks
    g.uncovered[107] = "row not yet written";  // Skip Bad Blocks within PrivateArea
    g.uncovered[60] = "row not yet written";   // Skip with Specail Bad Block Mark
    g.uncovered[88] = "row not yet written";   // Skip_Inventec
    g.uncovered[21] = "row not yet written";   // 1000 Logical Block Skip
    g.uncovered[54] = "row not yet written";   // 1000 Logical Block Skip 2.0
    g.uncovered[93] = "row not yet written";   // Palm MultiPartition
    g.uncovered[94] = "row not yet written";   // Skip with Required Good Blocks
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
