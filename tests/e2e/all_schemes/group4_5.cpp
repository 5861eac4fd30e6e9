// The all-schemes job rows of the schemes whose expected rows are in expected/group4_5.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup4_5() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
