// The all-schemes job rows of the schemes whose expected rows are in expected/group1_1.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_1() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("QualcommMSM6100Style", 6));
    g.rows.push_back(Row("QualcommMultiplePartitionStyle", 26).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("GenericMultiplePartition", 116).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("XLoaderSkip", 114).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("QualcommMultiplePartitionV21", 115).Image(96).Params(Qmp21Partitions()));
    g.rows.push_back(Row("QualcommMSM6100EFSStyle", 9));
    g.rows.push_back(Row("QualcommMSM6280EFSStyle", 56));
    g.rows.push_back(Row("QualcommMSMEFSSkip", 43));
    // Its mark list ANDs spare bytes 0 and 53: whole-spare factory marks.
    g.rows.push_back(Row("NFCMPF", 129)
                         .Device([] { return WholeSpareMarks(e2e::ShrinkDevice()); })
                         .Image(96)
                         .Params(QmpPartitions()));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
