// The all-schemes job rows of the schemes whose expected rows are in expected/group3_5.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup3_5() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // The reserved-area schemes on the device sizes their fixed layouts name (two pages a block
    // keep them small): bad blocks in the user area, the table window and the reserve.
    g.rows.push_back(Row("RBALGE25", 275)
                         .Device([] { return DeviceFile("lp2048x8", 2048, 2, 20); })
                         .Image(1978)
                         .Bad({{1, {}},
                               {2, {5, 1976, 2047}},
                               {3, {700, 1983, 2040, 2046}},
                               {4, {1, 1977, 1980, 2000}}}));
    // 528-byte sectors: spare byte 0 lies in a sector's data, so the factory mark is in the
    // last sector's first spare byte.
    g.rows.push_back(Row("RBALGE14", 277)
                         .Device([] {
                           nandprog::Geometry d = DeviceFile("lp2048x8", 1024, 2, 20);
                           d.mark_offset = 48;
                           return d;
                         })
                         .Image(960)
                         .Bad({{1, {}}, {2, {5}}, {3, {2, 970, 1023}}, {4, {959, 1000}}}));
    g.rows.push_back(
        Row("RBALGE22", 280)
            .Device([] { return DeviceFile("sp512x8", 4096, 2, 16); })
            .Image(3954)
            .Bad({{1, {}}, {2, {100, 3952}}, {3, {3967, 4095}}, {4, {7, 3990, 4000}}}));
    // Host socket 4: a bad block above the first table block is left unprogrammed. Image blocks
    // 1953 and 1982 are blank: the table copies that move there (sockets 3 and 4) lose nothing.
    g.rows.push_back(Row("BCMRerervedStyle", 193)
                         .Device([] { return DeviceFile("lp2048x8", 2048, 2, 20); })
                         .Image(1984)
                         .Bad({{1, {}}, {2, {5, 2047}}, {3, {300, 1952}}, {4, {1960, 1983}}})
                         .Edit([](nandprog::JobConfig& cfg) {
                           BlankBlocks(cfg, 1953, 1953);
                           BlankBlocks(cfg, 1982, 1982);
                         }));
    // Locked area 2-39, unlocked 40-103, RBA 104-127; bad blocks below the UBA, in both areas
    // and in the RBA (its start and the device's last block).
    std::vector<nandprog::Param> xsr = {{"UBA area: Start block", 2, ""},
                                        {"Unlocked area: Start block", 40, ""},
                                        {"RBA area: Start block", 104, ""},
                                        {"RBA area: Number of blocks", 24, ""},
                                        {"Partition Table Format start size", 0, ""}};
    const u32 parts[2][4] = {{1, 0, 0, 40}, {2, 1, 40, 64}};  // ID, attribute, start, length
    for (u32 i = 0; i < 2; ++i) {
      const std::string n = "Partition " + std::to_string(i + 1) + " ";
      xsr.push_back({n + "ID", parts[i][0], ""});
      xsr.push_back({n + "Attribute", parts[i][1], ""});
      xsr.push_back({n + "Start", parts[i][2], ""});
      xsr.push_back({n + "Length", parts[i][3], ""});
    }
    g.rows.push_back(
        Row("SamsungGBBM2XSR", 262)
            .Device([] { return DeviceFile("lp2048x16", 128, 4, 20); })
            .Image(102)
            .Params(xsr)
            .Bad({{1, {}}, {2, {5, 50, 104}}, {3, {1, 110, 127}}, {4, {20, 60, 106, 125}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
