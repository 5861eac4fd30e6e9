// The all-schemes job rows of the schemes whose expected rows are in expected/group2_2.cpp.
#include <string>

#include "e2e/all_schemes/rows.h"

namespace allschemes {

namespace {

// Three windows with blocks to spare, none holding block 0 (its page set), each partition's
// attribute its number.
std::vector<nandprog::Param> Btss() {
  std::vector<nandprog::Param> p =
      e2e::QmpPartitionParams({{1, 20, 16}, {24, 57, 30}, {58, 95, 34}});
  for (u32 n = 1; n <= 16; ++n)
    p.push_back({"QMP Partition " + std::to_string(n) + " Attribute", n, ""});
  return p;
}

}  // namespace

const SchemeGroup& RowsGroup2_2() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("BroadComXORRemapping", 86)
                         .Device([] { return e2e::LargePageDevice(1024, 64, 24); })
                         .Params(e2e::QmpPartitionParams({{0, 99, 36}, {100, 1023, 0}}))
                         .Bad({{1, {}}, {2, {993, 1023}}, {3, {960, 961, 31}}, {4, {991, 992}}}));
    g.rows.push_back(
        Row("NComputingL30004", 182)
            .Image(96)
            .Params(Qmp21Partitions())
            .Bad({{1, {}}, {2, {5, 40}}, {3, {47, 48, 49, 95}}, {4, {1, 2, 3, 60, 70}}}));
    g.rows.push_back(Row("HarmanMultiplePartitionStyle", 190).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("QualcommMultiplePartitionStyle", 217).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("QMPWithSpecialBBMark", 219).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("SkipWithPartitionV21Style", 215).Image(96).Params(SmpPartitions()));
    g.rows.push_back(Row("HarmanMultiplePartitionV2Style", 221).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("QMPWithBRCMECC", 231).Image(96).Params(QmpPartitions()));
    g.rows.push_back(
        Row("SkipMPFBTSS", 237)
            .Image(96)
            .Params(Btss())
            .Bad({{1, {}}, {2, {5, 21, 22, 23}}, {3, {1, 24, 58}}, {4, {21, 90, 91, 92, 93}}}));
    // One partition under each rule: kept blocks 1-12, pairs 14-29, skip windows 40-59 and 64-95.
    g.rows.push_back(
        Row("MultiBadBlockSchemeMultiPartitionStyle", 243)
            .Image(96)
            .Params(MbbsPartitions({{1, 12, 12}, {14, 16, 16}, {40, 16, 20}, {64, 30, 32}}))
            .Bad({{1, {}}, {2, {5, 17, 41}}, {3, {12, 28, 64, 65}}, {4, {13, 30, 60, 63}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
