// The all-schemes job rows of the schemes whose expected rows are in expected/group3_3.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup3_3() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // The flash-table schemes on 128 blocks: data partitions 0-99 and 100-119 (100-123 for the
    // i.MX27 form, whose tables lie above), the table partition at the top. Bad blocks in the
    // data, at the top block, and under the top so the tables move down.
    const BadBlocks table_bad = {{1, {}}, {2, {5, 40}}, {3, {101, 127}}, {4, {3, 125, 126}}};
    const std::vector<std::array<u32, 3>> three = {{0, 99, 90}, {100, 119, 16}, {120, 127, 2}};
    const auto table_row = [&](const char* name, u32 id, const char* device,
                               const std::vector<std::array<u32, 3>>& parts,
                               std::vector<nandprog::Param> extra) {
      const std::string file = device;
      return Row(name, id)
          .Device([file] { return DeviceFile(file, 128, 4, 16); })
          .Image(128)
          .Params(Partitions(std::move(extra), parts))
          .Bad(table_bad);
    };
    g.rows.push_back(Row("GenericMPFNFCIMX25BBT", 252).Image(96).Params(QmpPartitions()));
    g.rows.push_back(
        table_row("GenericMPFIMX27BBT", 270, "lp2048x8", {{0, 99, 90}, {100, 123, 20}}, {}));
    g.rows.push_back(Row("GenericMPFNFCIMX28BBT", 281).Image(96).Params(QmpPartitions()));
    g.rows.push_back(
        table_row("GenericMPFXilinxECCBBT", 289, "lp2048x8", three, {{"BBT Enabled", 0, ""}}));
    g.rows.push_back(
        table_row("GenericMPFMPC8313ECCBBT", 291, "sp512x8", three, {{"BBT Enabled", 0, ""}}));
    g.rows.push_back(
        table_row("GenericMPFBCH2445ECCBBT", 304, "lp2048x16", three, {{"BBT Enabled", 0, ""}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
