// The all-schemes job rows of the schemes whose expected rows are in expected/group2_3.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

namespace {

// Data partitions 0-99 and 100-123, the table partition 124-127.
std::vector<nandprog::Param> Imx35Table() {
  std::vector<nandprog::Param> p = {{"BBT Enabled", 0, ""}, {"bad block detection", 2, ""}};
  for (const auto& q : e2e::QmpPartitionParams({{0, 99, 90}, {100, 123, 20}, {124, 127, 2}}))
    p.push_back(q);
  return p;
}

}  // namespace

const SchemeGroup& RowsGroup2_3() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("GenericMPFNFCIMXECCBBT", 173).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("GenericMPFNFCBBTECC", 220)
                         .Device([] { return e2e::LargePageDevice(128); })
                         .Image(128)
                         .Params(Imx35Table())
                         .Bad({{1, {}}, {2, {5, 40}}, {3, {101, 127}}, {4, {126, 127}}}));
    g.rows.push_back(Row("MultiplePartitionUboot", 184)
                         .Device([] { return e2e::LargePageDevice(128); })
                         .Image(128)
                         .Params(e2e::QmpPartitionParams({{0, 99, 90}, {100, 123, 20}}))
                         .Bad({{1, {}}, {2, {5, 40}}, {3, {101, 123}}, {4, {10, 20, 110}}}));
    g.uncovered[177] = "row not yet written";  // Skip_MX51
    g.uncovered[183] = "row not yet written";  // Skip in Partitions with Table
    g.rows.push_back(Row("SkipIMX512Kpage", 197).Image(96).Params(SmpPartitions()));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
