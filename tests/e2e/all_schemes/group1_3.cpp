// The all-schemes job rows of the schemes whose expected rows are in expected/group1_3.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_3() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipWithPartitionStyle", 66).Image(96).Params(SmpPartitions()));
    g.uncovered[120] = "row not yet written";
    g.rows.push_back(Row("SkipWithPartitionStyle", 149).Image(96).Params(SmpPartitions()));
    // Its mark list ANDs spare bytes 0 and 5: whole-spare factory marks.
    g.rows.push_back(Row("MarvellFileSystem", 105)
                         .Device([] { return WholeSpareMarks(e2e::ShrinkDevice()); })
                         .Image(96)
                         .Params(QmpPartitions()));
    // Its mark list ANDs spare bytes 0, 52 and 53: whole-spare factory marks.
    g.rows.push_back(Row("InfinionMultiplePartitionsStyle", 136)
                         .Device([] { return WholeSpareMarks(e2e::ShrinkDevice()); })
                         .Image(96)
                         .Params(NamedPartitions("IMP Partition ")));
    g.rows.push_back(Row("MultipleParitionSkipForMLC", 153).Image(96).Params(QmpPartitions()));
    g.uncovered[160] = "row not yet written";
    // Its mark list ANDs spare bytes 0 and 53 (a block marked in one of them only is good to
    // it): whole-spare factory marks, so the scan sees them and the DPS blocks move down.
    g.rows.push_back(
        Row("SkipWithDPS", 84).Device([] { return WholeSpareMarks(e2e::ShrinkDevice()); }));
    g.rows.push_back(Row("BBMReadBack", 140));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
