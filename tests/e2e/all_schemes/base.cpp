// The all-schemes job rows of the schemes whose expected rows are in expected/base.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsBase() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // None programs the image block for block, bad or not: devices without bad blocks.
    g.rows.push_back(Row("None", 0).Bad({{1, {}}, {2, {}}, {3, {}}, {4, {}}}));
    g.rows.push_back(Row("SkipBadBlocks", 1));
    g.rows.push_back(Row("TechsonicMode4Style", 53));
    g.rows.push_back(Row("TechsonicMode5Style", 72));
    g.rows.push_back(Row("FileSystemStyle", 11));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
