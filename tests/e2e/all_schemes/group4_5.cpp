// The all-schemes job rows of the schemes whose expected rows are in expected/group4_5.cpp.
#include "e2e/all_schemes/rows.h"
#include "e2e/table_jobs.h"

namespace allschemes {

const SchemeGroup& RowsGroup4_5() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // A forward partition and a backward one at the top; the main and mirror tables go into
    // the two highest good blocks, so socket 3 and 4 have bad blocks there.
    const std::vector<u32> attrs = {tablejobs::kNone, 1};
    g.rows.push_back(Row("NewSTOMPWithBBT", 0x139)
                         .Device([] { return tablejobs::Lp2048(128); })
                         .Image(128)
                         .Params(tablejobs::QmpParams(
                             {{0, 99, 90}, {100, 127, 4}},
                             {{"bad block detection", 2, ""}, {"Version Number", 3, ""}}, &attrs))
                         .Bad({{1, {}}, {2, {5, 40}}, {3, {3, 101, 127}}, {4, {125, 126}}}));
    g.rows.push_back(Row("MPFDavinCiWithBbt", 0x13E).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("SONYMultiplePartitionStyle", 0x134).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("ThreeRegionWithBBTAndECC", 0x150)
                         .Device([] {
                           nandprog::Geometry d = e2e::ShrinkDevice(1024, 2, 20);
                           d.spare_words = 128;
                           return d;
                         })
                         .Bad({{1, {}}, {2, {3, 40}}, {3, {40, 1023}}, {4, {1002, 5}}}));
    g.rows.push_back(Row("RBABBTBCH16", 0x15E)
                         .Device([] { return e2e::LargePageDevice(1024, 2, 20); })
                         .Image(1004)
                         .Bad({{2, {3, 40}}, {3, {1002, 1023}}, {4, {7, 600, 1010}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
