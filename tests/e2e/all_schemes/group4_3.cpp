// The all-schemes job rows of the schemes whose expected rows are in expected/group4_3.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup4_3() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[0x147] = "row not yet written";  // Skip MPF unlimit BLK
    g.uncovered[0x137] = "row not yet written";  // Skip BCH4
    g.uncovered[0x14e] = "row not yet written";  // SKIP MPF OMAP V3
    g.uncovered[0x15b] = "row not yet written";  // Skip MPF BCH4 7B
    g.uncovered[0x153] = "row not yet written";  // BBM Mixed MPF Engage
    g.uncovered[0x13c] = "row not yet written";  // QMP v2.1 with Max Bad Blocks
    g.uncovered[0x160] = "row not yet written";  // QMP v21 En with BB Limitation 256P
    g.uncovered[0x151] = "row not yet written";  // Multiple Partition Style
    g.uncovered[0x154] = "row not yet written";  // SKip MPF XMM7160
    g.uncovered[0x157] = "row not yet written";  // Skip MPF with MitraStar Header
    g.rows.push_back(Row("SkipBBWithHammingEcc", 0x13b));
    g.rows.push_back(Row("SkipBBWithBBTWithBCH4Ecc", 0x142));
    g.rows.push_back(Row("SkipSGBCH432BSpare", 0x149));
    g.uncovered[0x14b] = "row not yet written";  // Qualcomm IPQ40XX BCH4
    g.uncovered[0x14a] = "row not yet written";  // MP AM3354 BCH8 UBI
    g.uncovered[0x14c] = "row not yet written";  // MP SG BCH4 32B Spare
    g.uncovered[0x15c] = "row not yet written";  // MP SG BCHBCMV72
    g.uncovered[0x163] = "row not yet written";  // MP SG BCH4BCMV72
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
