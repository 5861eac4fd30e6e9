// The all-schemes job rows of the schemes whose expected rows are in expected/group2_1.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup2_1() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipHCCEFFS", 166));
    g.uncovered[169] = "row not yet written";  // PAN No Map Config style
    g.rows.push_back(Row("SkipWithAtmelBBMLargepage", 181));
    g.rows.push_back(Row("SkipWithMonahansECC", 192));
    g.uncovered[203] = "row not yet written";  // Mixed style Multiple Partition
    g.uncovered[209] = "row not yet written";  // Block 0 Only
    g.uncovered[213] = "row not yet written";  // MTK_MTD_MP
    g.uncovered[238] = "row not yet written";  // MTK Android Nand Writer 6516
    g.rows.push_back(Row("SkipWithReedSolomonECC", 242));
    g.rows.push_back(Row("SkipBBT", 247));
    g.rows.push_back(Row("SkipBCH24EC", 251));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
