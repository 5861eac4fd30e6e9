// The all-schemes job rows of the schemes whose expected rows are in expected/group4_3.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup4_3() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipMPFUnlimitBLK", 0x147).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("SkipBCH4", 0x137).Image(96).Params(QmpPartitions()));
    g.uncovered[0x14e] = "row not yet written";  // SKIP MPF OMAP V3
    g.uncovered[0x15b] = "row not yet written";  // Skip MPF BCH4 7B
    g.uncovered[0x153] = "row not yet written";  // BBM Mixed MPF Engage
    g.uncovered[0x13c] = "row not yet written";  // QMP v2.1 with Max Bad Blocks
    g.rows.push_back(
        Row("QMPV21EnWithBBLimitation256P", 0x160).Image(96).Params(Qmp21Partitions()));
    g.uncovered[0x151] = "row not yet written";  // Multiple Partition Style
    g.rows.push_back(Row("SKipMPFXMM7160", 0x154).Image(96).Params(QmpPartitions()));
    g.uncovered[0x157] = "row not yet written";  // Skip MPF with MitraStar Header
    g.rows.push_back(Row("SkipBBWithHammingEcc", 0x13b));
    g.rows.push_back(Row("SkipBBWithBBTWithBCH4Ecc", 0x142));
    g.rows.push_back(Row("SkipSGBCH432BSpare", 0x149));
    g.rows.push_back(Row("QualcommIPQ40XXBCH4", 0x14b).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("MPAM3354BCH8UBI", 0x14a).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("MPSGBCH432BSpare", 0x14c).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("MPSGBCHBCMV72", 0x15c).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("MPSGBCH4BCMV72", 0x163).Image(96).Params(QmpPartitions()));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
