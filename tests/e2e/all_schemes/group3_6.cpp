// The all-schemes job rows of the schemes whose expected rows are in expected/group3_6.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

namespace {

// The 16-partition two-copy table schemes on 128 blocks: partitions 0-59 and 60-127 (each
// partition's Attribute its index), tables in the top blocks; the scan reads the factory marks
// at spare byte 48.
SchemeRow SgBbtV2Row(const char* name, u32 id, BadBlocks bad) {
  return Row(name, id)
      .Device([] {
        nandprog::Geometry d = DeviceFile("lp2048x8", 128, 4, 16);
        d.mark_offset = 48;
        return d;
      })
      .Image(128)
      .Params(Partitions({{"bad block detection", 2, ""}, {"Check BB Marker In DataFile", 0, ""}},
                         {{0, 59, 50}, {60, 127, 60}}, 16, [](u32 i) { return i; }))
      .Bad(std::move(bad));
}

}  // namespace

const SchemeGroup& RowsGroup3_6() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // A block in each partition; one in the second; two in the first and one in the gap.
    g.rows.push_back(
        SgBbtV2Row("SkipSGBBTMPFV2", 272, {{1, {}}, {2, {5, 70}}, {3, {100}}, {4, {3, 4, 55}}}));
    // The top blocks bad, so the tables move down.
    const BadBlocks top = {{1, {7}}, {2, {}}, {3, {61, 127}}, {4, {3, 126}}};
    g.rows.push_back(SgBbtV2Row("SkipSGBBTMPFV22PBBT", 303, top));
    g.rows.push_back(SgBbtV2Row("SkipSGBBTMPFBCH4", 309, top));
    g.rows.push_back(Row("STSkipBadBlocks", 285));
    g.rows.push_back(Row("SkipWithBlock0BBT", 307)
                         .Device([] { return e2e::LargePageDevice(128, 4, 16); })
                         .Image(100)
                         .Params({{"Check BB Marker In DataFile", 0, ""}})
                         .Bad({{1, {}}, {2, {1, 2, 3}}, {3, {5, 6, 40}}, {4, {127}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
