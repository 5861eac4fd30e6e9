// The all-schemes job rows of the schemes whose expected rows are in expected/group4_3.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup4_3() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipMPFUnlimitBLK", 0x147).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("SkipBCH4", 0x137).Image(96).Params(QmpPartitions()));
    // 256 partitions; the second one's blocks (Attribute 4) get the on-chip ECC.
    g.rows.push_back(Row("SKIPMPFOMAPV3", 0x14e)
                         .Image(96)
                         .Params(Partitions({}, {{0, 47, 30}, {48, 95, 30}}, 256, [](u32 i) {
                           return i == 0 ? 1u : i == 1 ? 4u : ~0u;
                         })));
    g.rows.push_back(
        Row("SkipMPFBCH47B", 0x15b)
            .Image(96)
            .Params(Partitions({}, {{0, 47, 30}, {48, 95, 30}}, 16, [](u32) { return 1u; })));
    // 256 partitions: a SKIP window (Attribute 2) with 7 blocks to spare, an IGNORE window (1)
    // with 5, a SKIP window with 8; bad blocks in both kinds of window, in the IGNORE window's
    // spare, outside every window and at the end.
    g.rows.push_back(Row("BBMMixedMPFEngage", 0x153)
                         .Image(96)
                         .Params(Partitions({}, {{4, 30, 20}, {31, 60, 25}, {64, 95, 24}}, 256,
                                            [](u32 i) { return i == 1  ? 1u
                                                               : i < 3 ? 2u
                                                                       : ~0u; }))
                         .Bad({{1, {}},
                               {2, {5, 6, 33, 40}},
                               {3, {2, 31, 32, 33, 34, 35, 70}},
                               {4, {1, 55, 61, 62, 63, 90, 91, 92, 93, 94, 95}}}));
    // Behind a two-block header; partition 0 at most 5 bad blocks, partition 1 no limit.
    g.rows.push_back(Row("QMPV21WithMaxBadBlocks", 0x13c)
                         .Image(96)
                         .Params(Partitions(
                             {{"QMP Max Partitions", 2, ""}, {"QMP Data Offset", 2 * 8 * 2112, ""}},
                             {{2, 47, 30}, {48, 95, 30}}, 2,
                             [](u32 i) { return i == 0 ? 5u : ~0u; }, "QMP Partition ", 0))
                         .Bad({{1, {}},
                               {2, {1, 2, 3, 17}},
                               {3, {40, 79, 94, 95}},
                               {4, {3, 5, 7, 9, 11, 50, 60, 70, 80, 90}}}));
    g.rows.push_back(
        Row("QMPV21EnWithBBLimitation256P", 0x160).Image(96).Params(Qmp21Partitions()));
    // Partition 1 keeps its blocks in place (style 0): a socket's bad blocks there get nothing;
    // partition 2 skips (style 1). The read walks every block, and a block in no partition has
    // no translation (error 40), so the partitions' data cover the device: the skipping one
    // has no spare block, and no socket has a bad block in it.
    g.rows.push_back(Row("MultiplePartitionStyle", 0x151)
                         .Image(96)
                         .Params(Partitions({}, {{0, 79, 80}, {80, 95, 16}}, 2,
                                            [](u32 i) { return i == 0 ? 0u : 1u; }))
                         .Bad({{1, {}}, {2, {1, 2, 3, 17}}, {3, {40, 78, 79}}, {4, {5, 10, 60}}}));
    g.rows.push_back(Row("SKipMPFXMM7160", 0x154).Image(96).Params(QmpPartitions()));
    // Partitions in pages (blocks 0-47 and 48-95, End the last block's first page), each with
    // 30 data blocks and at least 30 good blocks.
    std::vector<nandprog::Param> mitra = {{"SMP Partition Number", 2, ""}};
    const u32 mitra_parts[2][4] = {{0, 47 * 8, 30 * 8, 30}, {48 * 8, 95 * 8, 30 * 8, 30}};
    for (u32 i = 0; i < 2; ++i) {
      const std::string n = "SMP Partition " + std::to_string(i + 1) + " ";
      mitra.push_back({n + "Start", mitra_parts[i][0], ""});
      mitra.push_back({n + "End", mitra_parts[i][1], ""});
      mitra.push_back({n + "Length", mitra_parts[i][2], ""});
      mitra.push_back({n + "GoodBlockNum", mitra_parts[i][3], ""});
    }
    g.rows.push_back(Row("SkipMPFWithMitraStarHeader", 0x157).Image(96).Params(mitra));
    g.rows.push_back(Row("SkipBBWithHammingEcc", 0x13b));
    g.rows.push_back(Row("SkipBBWithBBTWithBCH4Ecc", 0x142));
    g.rows.push_back(Row("SkipSGBCH432BSpare", 0x149));
    g.rows.push_back(Row("QualcommIPQ40XXBCH4", 0x14b).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("MPAM3354BCH8UBI", 0x14a).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("MPSGBCH432BSpare", 0x14c).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("MPSGBCHBCMV72", 0x15c).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("MPSGBCH4BCMV72", 0x163).Image(96).Params(QmpPartitions()));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
