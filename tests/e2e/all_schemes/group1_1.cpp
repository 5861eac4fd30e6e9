// The all-schemes job rows of the schemes whose expected rows are in expected/group1_1.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_1() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("QualcommMSM6100Style", 6));
    g.uncovered[26] = "row not yet written";   // Qualcomm Multiple Partition style
    g.uncovered[116] = "row not yet written";  // Generic Multiple Partition
    g.uncovered[114] = "row not yet written";  // X-Loader Skip
    g.uncovered[115] = "row not yet written";  // Qualcomm Multiple Partition v2.1
    g.rows.push_back(Row("QualcommMSM6100EFSStyle", 9));
    g.rows.push_back(Row("QualcommMSM6280EFSStyle", 56));
    g.rows.push_back(Row("QualcommMSMEFSSkip", 43));
    g.uncovered[129] = "row not yet written";  // NFC MPF
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
