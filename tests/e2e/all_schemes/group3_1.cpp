// The all-schemes job rows of the schemes whose expected rows are in expected/group3_1.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup3_1() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipWithCheckImageECC", 254));
    g.uncovered[257] = "row not yet written";  // MPF IECC
    g.uncovered[259] = "row not yet written";  // Skip with mixed ECC
    g.uncovered[284] = "row not yet written";  // MPF - Davinci
    g.uncovered[283] = "row not yet written";  // Marvell Multiple Partition style
    g.rows.push_back(Row("SKIPOMAP4FX7500", 228));
    g.uncovered[154] = "row not yet written";  // Humax Multiple Partition style
    g.uncovered[265] = "row not yet written";  // BBM_Visteon
    g.rows.push_back(Row("NoneIgnoreBB", 273));
    g.uncovered[276] = "row not yet written";  // BBM_Visteon_UBI
    g.uncovered[266] = "row not yet written";  // QMP v2.1 Enhance
    g.rows.push_back(Row("SkipWith3ByteECC", 278));
    g.uncovered[256] = "row not yet written";  // Harman Multiple Partition V3 Qoros
    g.uncovered[167] = "row not yet written";  // Harman Multiple Partition V2.1
    g.uncovered[292] = "row not yet written";  // Harman Multiple Partition v4
    g.uncovered[293] = "row not yet written";  // QMP with Partial OOB Region
    g.uncovered[294] = "row not yet written";  // Harman Multiple Partition v4.1
    g.uncovered[296] = "row not yet written";  // MP with MX6 BCH ECC
    g.rows.push_back(Row("SkipBadBlocksWithECC", 299));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
