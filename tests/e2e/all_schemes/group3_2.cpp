// The all-schemes job rows of the schemes whose expected rows are in expected/group3_2.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup3_2() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipECCBL", 261)
                         .Image(96)
                         .Params(QmpPartitions({{"Check BB Marker In DataFile", 0, ""}})));
    // Windows 1-40 and 41-88, the table area at the top: the last three blocks bad on socket 4,
    // so its table moves down to D - 4.
    g.rows.push_back(
        Row("L5000MultiplePartitionStyle", 117)
            .Image(96)
            .Params(Partitions({}, {{1, 40, 30}, {41, 88, 36}}, 16, {}, "SMP Partition "))
            .Bad({{1, {}},
                  {2, {5, 41, 95}},
                  {3, {10, 11, 12, 60, 94, 95}},
                  {4, {2, 30, 93, 94, 95}}}));
    g.rows.push_back(Row("QMPV21EnWithBBLimitation", 298).Image(96).Params(Qmp21Partitions()));
    // The v2.1 partitions behind a header of three blocks (one shorter than the data offset).
    g.rows.push_back(Row("QualcommMultiPartFormat21", 306)
                         .Image(96)
                         .Params(Partitions(
                             {{"QMP Max Partitions", 2, ""}, {"QMP Data Offset", 3 * 8 * 2112, ""}},
                             {{4, 47, 30}, {48, 95, 30}}, 2, {}, "QMP Partition ", 0))
                         .Bad({{1, {}}, {2, {5, 6}}, {3, {48, 60}}, {4, {3, 47, 90, 95}}}));
    // The table partition, the IPL, the replaced region (10-99) and the partition before the
    // spare partition (200-299), one more; bad blocks in the region, on the spare partition's
    // first block and in the last partition (none on the IPL, which fails its socket).
    std::vector<nandprog::Param> gxo;
    const u32 gxo_parts[6][4] = {{0, 3, 2, 0x4D42},      {4, 9, 4, 1},     {10, 99, 50, 0x534F},
                                 {100, 199, 60, 0x524F}, {200, 299, 0, 2}, {300, 399, 20, 3}};
    for (u32 i = 0; i < 16; ++i) {
      const std::string n = "GXO Partition " + std::to_string(i + 1) + " ";
      const bool used = i < 6;
      gxo.push_back({n + "Start", used ? gxo_parts[i][0] : ~0u, ""});
      gxo.push_back({n + "End", used ? gxo_parts[i][1] : ~0u, ""});
      gxo.push_back({n + "Size", used ? gxo_parts[i][2] : 0, ""});
      gxo.push_back({n + "ID", used ? gxo_parts[i][3] : 0, ""});
    }
    g.rows.push_back(Row("BBMGXO", 300)
                         .Device([] { return e2e::ShrinkDevice(400, 2, 16); })
                         .Image(400)
                         .Params(gxo)
                         .Bad({{1, {}}, {2, {20, 150, 200}}, {3, {345, 350}}, {4, {12, 60, 250}}}));
    // Blocks on their own number over 1024 blocks, bad ones replaced from the top, the table in
    // the highest good block: bad blocks low, at the top and just under it.
    g.rows.push_back(Row("DatalightFlashFXTera", 263)
                         .Device([] { return DeviceFile("lp2048x8", 1024, 2, 20); })
                         .Image(1024)
                         .Params({{"ECC store from", 8, ""}})
                         .Bad({{1, {}}, {2, {5, 1023}}, {3, {300, 1022}}, {4, {2, 3, 1010}}}));
    // 512 blocks: QMP windows 2-99, 100-299, 300-383 and the FX region 384-511 (three reserved
    // blocks, its map copies as image blocks 509 and 510); bad blocks in the windows and the FX
    // user area.
    g.rows.push_back(
        Row("QualcommV21FlashFXPro4", 279)
            .Device([] { return e2e::ShrinkDevice(512, 8, 16); })
            .Image(511)
            .Params(Partitions({{"QMP Max Partitions", 4, ""}, {"QMP Data Offset", 0, ""}},
                               {{2, 99, 60}, {100, 299, 150}, {300, 383, 70}, {384, 511, 100}}, 4,
                               {}, "QMP Partition ", 0))
            .Bad({{1, {}}, {2, {5, 120, 400}}, {3, {60, 61, 450}}, {4, {200, 201, 310}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
