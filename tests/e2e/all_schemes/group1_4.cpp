// The all-schemes job rows of the schemes whose expected rows are in expected/group1_4.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_4() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.uncovered[33] = "row not yet written";
    // Locked area 1-39, unlocked 40-79, RBA 80-95 holding the PCBs and the replacements.
    g.rows.push_back(Row("SamsungGBBM2UPCB", 28)
                         .Params({{"UBA area: Start block", 1, ""},
                                  {"Unlocked area: Start block", 40, ""},
                                  {"RBA area: Start block", 80, ""},
                                  {"RBA area: Number of blocks", 16, ""},
                                  {"OS: Start block", 0, ""},
                                  {"OS: Number of blocks", 1, ""},
                                  {"LPCB location in image file", 0, ""}})
                         .MostBad(8));
    // The image fills the 80 blocks below the allowance; the table block is the last of them.
    g.rows.push_back(Row("SamsungWindowsCEStyle", 16).Image(80));
    g.uncovered[95] = "row not yet written";
    g.uncovered[112] = "row not yet written";
    g.uncovered[134] = "row not yet written";
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
