// The all-schemes job rows of the schemes whose expected rows are in expected/group3_4.cpp.
#include "bbm/schemes/ubi_cases.h"
#include "e2e/all_schemes/rows.h"

namespace allschemes {

namespace {

// A UBI header-block scheme over the whole device: the image's block 0 the partition header,
// `real` blocks of sample data (the host pads the rest), page 0 of image block `blank` erased.
SchemeRow UbiRow(const char* name, u32 id, u32 blocks, u32 pages, std::vector<ubicases::Part> parts,
                 u32 real, u32 blank, BadBlocks bad) {
  return Row(name, id)
      .Device([blocks, pages] { return e2e::ShrinkDevice(blocks, pages, 8); })
      .Image(blocks)
      .Bad(std::move(bad))
      .Edit([parts, real, blank](nandprog::JobConfig& cfg) {
        const nandprog::Geometry& g = cfg.geometry;
        cfg.image = nandprog::SampleImage(g, real, 7);
        ubicases::WriteHeader(cfg.image, parts, g.bus_width == 16);
        std::fill_n(cfg.image.begin() + static_cast<std::ptrdiff_t>(blank * g.block_bytes()),
                    g.page_bytes(), 0xFF);
      });
}

}  // namespace

const SchemeGroup& RowsGroup3_4() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // Partition 0 UBI (10 blocks in 0-19), partition 1 plain (8 in 20-35); bad blocks in the
    // UBI range's blank tail and in the plain range.
    g.rows.push_back(UbiRow("HUMAXUBIStyle", 250, 48, 8, {{0, 10, 0, 20, 1}, {10, 8, 20, 16, 0}},
                            19, 5, {{1, {}}, {2, {3, 30}}, {3, {12, 18, 19}}, {4, {25, 40}}}));
    // Both partitions UBI and covering the device.
    g.rows.push_back(UbiRow("UBIFSMultiplePartitionStyle", 282, 32, 8,
                            {{0, 10, 0, 16, 1}, {10, 5, 16, 16, 1}}, 16, 2,
                            {{1, {}}, {2, {3}}, {3, {20, 21}}, {4, {30}}}));
    g.rows.push_back(UbiRow("H4XXUBIFSStyle", 260, 40, 8,
                            {{0, 6, 0, 12, 1}, {6, 6, 12, 10, 0}, {12, 4, 22, 10, 1}}, 17, 2,
                            {{1, {}}, {2, {2, 13}}, {3, {24}}, {4, {11, 31}}}));
    g.rows.push_back(UbiRow("HUMAXIP8855EUbiStyle", 253, 24, 64,
                            {{0, 2, 0, 6, 0}, {2, 3, 6, 8, 1}, {5, 2, 14, 6, 0}}, 8, 4,
                            {{1, {}}, {2, {3, 9}}, {3, {12}}, {4, {7, 20}}}));
    // Nine contiguous partitions of 8 blocks (the last 6 long) from block 0; each socket's
    // header in block 0 counts the bad blocks of its partitions.
    std::vector<std::array<u32, 3>> avaya;
    for (u32 j = 0; j < 9; ++j) avaya.push_back({8 * j, 8 * j + 7, j == 8 ? 6u : 8u});
    g.rows.push_back(Row("SkipAvaya", 267)
                         .Image(80)
                         .Params(Partitions({}, avaya, 9))
                         .Bad({{1, {}}, {2, {3}}, {3, {17, 40}}, {4, {70, 71}}}));
    g.rows.push_back(Row("SkipWith3ByteSAMECC", 295).Image(96).Params(QmpPartitions()));
    // Partition 1 on 1-39, partition 2 (KFS0) on 40-51, partition 3 (KFS1) on 52-59, 64-page
    // blocks; the table and head pages carry codes where the device keeps its mark. Bad blocks
    // behind KFS0's head, in each head partition and in partition 1.
    g.rows.push_back(Row("BBMZIMG", 75)
                         .Device([] { return e2e::ShrinkDevice(64, 64, 8); })
                         .Image(64)
                         .Params(Partitions({{"bad block detection", 2, ""},
                                             {"Check BB Marker In DataFile", 0, ""},
                                             {"ZIMG: SwVersion", 0x0102, ""},
                                             {"ZIMG: TotalBlocks", 4, ""}},
                                            {{1, 39, 30}, {40, 51, 10}, {52, 59, 6}}))
                         .Bad({{1, {}}, {2, {44}}, {3, {45, 56}}, {4, {2, 3, 30}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
