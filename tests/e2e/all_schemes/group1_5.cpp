// The all-schemes job rows of the schemes whose expected rows are in expected/group1_5.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_5() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // The reserve is the top 12 blocks (500-511).
    g.rows.push_back(Row("DatalightFlashFXPro30", 76)
                         .Device([] { return e2e::LargePageDevice(512, 4, 20); })
                         .Image(12)
                         .Bad({{1, {}}, {2, {1, 2, 3}}, {3, {505, 511}}, {4, {7, 509, 510}}}));
    // The reserved area is the top 16 blocks; the table page is page 7 of block 0.
    g.rows.push_back(Row("MonahansBBM", 108).Params({{"MON: Number of Reserved blocks", 16, ""}}));
    // The boot area has a fixed size by page geometry: 1024 blocks of 32 small pages, the
    // reserve 992-1023 at its top.
    g.rows.push_back(Row("PANNoMapStyle", 127)
                         .Device([] { return DeviceFile("sp512x8", 1024, 32, 40); })
                         .Image(8)
                         .Bad({{1, {}}, {2, {1, 2, 3}}, {3, {5, 1000, 1023}}, {4, {6, 7, 995}}}));
    // Boot images at 0 (4 blocks) and 8 (4 blocks), the file system from block 16.
    g.rows.push_back(Row("TIXLoaderAndFFX30", 141)
                         .Image(80)
                         .Params({{"TI Parition: 1st Image Start Block", 0, ""},
                                  {"TI Partition: 1st Image Code Size (blocks)", 4, ""},
                                  {"TI Partition: 2nd Image Start Block", 8, ""},
                                  {"TI Partition: 2nd Image Code Size (blocks)", 4, ""},
                                  {"TI Partition: FS Image Start Block", 16, ""}})
                         .MostBad(4));
    // As FlashFX Pro 3.0: the reserve is the top 12 blocks (500-511).
    g.rows.push_back(Row("FlashFXPro30WithMarvelECC", 142)
                         .Device([] { return e2e::LargePageDevice(512, 4, 20); })
                         .Image(12)
                         .Bad({{1, {}}, {2, {1, 2, 3}}, {3, {505, 511}}, {4, {7, 509, 510}}}));
    g.rows.push_back(Row("BBMICERA", 152)
                         .Device([] { return e2e::LargePageDevice(256, 4, 16); })
                         .Params({{"bad block detection", 2, ""}})
                         .Bad({{1, {}}, {2, {5}}, {3, {20, 21, 60}}, {4, {9, 33, 250}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
