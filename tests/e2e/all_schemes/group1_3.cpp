// The all-schemes job rows of the schemes whose expected rows are in expected/group1_3.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_3() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipWithPartitionStyle", 66).Image(96).Params(SmpPartitions()));
    // The boot partition in blocks 0-3 (one block of data, copied into its good blocks), then
    // blocks 8-47 and 48-95 with 30 blocks of data each, in pages of 8-page blocks.
    g.rows.push_back(Row("SkipWithPartitionStyleOMAP", 120)
                         .Image(96)
                         .Params({{"SMP Partition Number", 3, ""},
                                  {"SMP Partition 1 Start", 0, ""},
                                  {"SMP Partition 1 End", 31, ""},
                                  {"SMP Partition 1 Length", 8, ""},
                                  {"SMP Partition 2 Start", 64, ""},
                                  {"SMP Partition 2 End", 383, ""},
                                  {"SMP Partition 2 Length", 240, ""},
                                  {"SMP Partition 3 Start", 384, ""},
                                  {"SMP Partition 3 End", 767, ""},
                                  {"SMP Partition 3 Length", 240, ""}})
                         .Bad({{1, {}},
                               {2, {1, 9, 10, 17}},
                               {3, {40, 79, 80, 95}},
                               {4, {2, 7, 12, 17, 22, 27, 32, 37, 42, 47, 52, 57, 62, 67}}}));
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
    // Its mark list ANDs spare bytes 0 and 53: whole-spare factory marks. The second partition
    // holds the tables; its bad blocks push its last blocks past the device, which the read
    // passes over.
    g.rows.push_back(Row("MultiPartitionWithNFCAndBBT", 160)
                         .Device([] { return WholeSpareMarks(e2e::ShrinkDevice()); })
                         .Image(96)
                         .Params(QmpPartitions()));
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
