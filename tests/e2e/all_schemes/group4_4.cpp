// The all-schemes job rows of the schemes whose expected rows are in expected/group4_4.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup4_4() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipWithSeggerStorageLayer", 0x136));
    g.rows.push_back(Row("SkipWithSeggerEmfile", 0x13d));
    g.rows.push_back(Row("SkipWithBBList", 0x65));
    g.rows.push_back(Row("BBMSkipEndianSWap", 0x159));
    g.uncovered[0x15f] = "row not yet written";  // Generic MPF NFC BBT ECC HLSWAP
    g.rows.push_back(Row("SkipEndFreePages", 0x155));
    g.uncovered[0x13a] = "row not yet written";  // Skip SG BBT MPF BCH8
    g.uncovered[0x13f] = "row not yet written";  // Skip BBT MPF BCH18 STM
    g.uncovered[0x14f] = "row not yet written";  // Generic MPF256 BCH18 BBT
    g.uncovered[0x143] = "row not yet written";  // Skip BBT MPF HD62ECC HCC
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
