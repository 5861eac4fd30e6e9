// What the all-schemes rows share: the sockets' bad blocks and the join of the families' files.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

BadBlocks SpreadBad(const nandprog::Geometry& g, u32 most) {
  const u32 n = g.blocks;
  if (most == 0) most = g.max_bad;
  std::set<u32> spread;
  for (u32 i = 0; i < most && 2 + 5 * i < n * 3 / 4; ++i) spread.insert(2 + 5 * i);
  return {{1, {}}, {2, {1, 2, 3, 17}}, {3, {n * 5 / 12, n - 17, n - 16, n - 1}}, {4, spread}};
}

std::vector<const SchemeGroup*> AllGroups() {
  return {&RowsBase(),     &RowsGroup1_1(), &RowsGroup1_2(), &RowsGroup1_3(), &RowsGroup1_4(),
          &RowsGroup1_5(), &RowsGroup1_6(), &RowsGroup2_1(), &RowsGroup2_2(), &RowsGroup2_3(),
          &RowsGroup2_4(), &RowsGroup2_5(), &RowsGroup2_6(), &RowsGroup2_7(), &RowsGroup3_1(),
          &RowsGroup3_2(), &RowsGroup3_3(), &RowsGroup3_4(), &RowsGroup3_5(), &RowsGroup3_6(),
          &RowsGroup3_7(), &RowsGroup4_1(), &RowsGroup4_2(), &RowsGroup4_3(), &RowsGroup4_4(),
          &RowsGroup4_5()};
}

}  // namespace allschemes
