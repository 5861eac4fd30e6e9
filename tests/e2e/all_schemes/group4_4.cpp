// The all-schemes job rows of the schemes whose expected rows are in expected/group4_4.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup4_4() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipWithSeggerStorageLayer", 0x136));
    g.rows.push_back(Row("SkipWithSeggerEmfile", 0x13d));
    g.rows.push_back(Row("SkipWithBBList", 0x65));
    g.rows.push_back(Row("BBMSkipEndianSWap", 0x159));
    // Data partitions 0-59 and 60-91, the table partition 92-95.
    g.rows.push_back(
        Row("GenericMPFNFCBBTECCHLSWAP", 0x15f)
            .Image(96)
            .Params(Partitions({{"BBT Enabled", 0, ""}, {"bad block detection", 2, ""}},
                               {{0, 59, 50}, {60, 91, 20}, {92, 95, 2}}))
            .Bad({{1, {}},
                  {2, {1, 2, 3, 17}},
                  {3, {40, 79, 94}},
                  {4, {5, 10, 15, 20, 25, 30, 62, 95}}}));
    g.rows.push_back(Row("SkipEndFreePages", 0x155));
    // The two-block table schemes: tables from the top down, so host socket 3's two bad
    // blocks among the last four move both tables down.
    const auto zero = [](u32) { return 0u; };
    const std::vector<nandprog::Param> detect = {{"bad block detection", 2, ""}};
    const BadBlocks two_block = {{1, {}}, {2, {5, 40}}, {3, {94, 95}}, {4, {3, 10, 17, 30, 93}}};
    g.rows.push_back(
        Row("SkipSGBBTMPFBCH8", 0x13a)
            .Image(96)
            .Params(Partitions(detect, {{0, 19, 12}, {20, 59, 30}, {60, 95, 20}}, 16, zero))
            .Bad(two_block));
    g.rows.push_back(Row("SkipBBTMPFBCH18STM", 0x13f)
                         .Image(96)
                         .Params(Partitions(detect, {{0, 19, 12}, {20, 95, 50}}, 16, zero))
                         .Bad(two_block));
    // 64 pages a block (the header in page 63), marks read at spare byte 48; the second
    // sector's parity of a table page lies on the mark byte, so the image mark check is off.
    std::vector<nandprog::Param> mpf256 = detect;
    mpf256 = Partitions(mpf256, {{0, 15, 10}, {16, 47, 20}}, 256, zero);
    mpf256.push_back({"Check BB Marker In DataFile", 0, ""});
    g.rows.push_back(Row("GenericMPF256BCH18BBT", 0x14f)
                         .Device([] {
                           nandprog::Geometry d = e2e::ShrinkDevice(48, 64, 8);
                           d.mark_offset = 48;
                           return d;
                         })
                         .Image(48)
                         .Params(mpf256)
                         .Bad({{1, {}}, {2, {5, 20}}, {3, {46}}, {4, {2, 44, 45}}}));
    std::vector<nandprog::Param> hcc = Partitions(detect, {{0, 79, 60}}, 16, zero);
    hcc.push_back({"Spare area size in data file", 12, ""});
    g.rows.push_back(Row("SkipBBTMPFHD62ECCHCC", 0x143)
                         .Image(96)
                         .Params(hcc)
                         .Bad({{1, {}}, {2, {5, 70}}, {3, {85, 95}}, {4, {1, 2, 61, 62, 63, 94}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
