// The all-schemes job rows of the schemes whose expected rows are in expected/group3_7.cpp.
#include "bbm/schemes/mm2012_cases.h"
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup3_7() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipMTK8636", 290));
    // 2048 + 128-byte pages. Boot partition 0-20 (16 used), managed 20-80 (56 used), the
    // reserve above; bad blocks in the boot pairs, the managed area and the reserve.
    std::vector<nandprog::Param> mp = {{"MP BBT Totoal Partition:", 5, ""}};
    const u32 mp_parts[3][3] = {{0xFFFFFFFFu, 0, 0}, {0, 20, 16}, {20, 80, 56}};
    for (u32 i = 0; i < 3; ++i) {
      const std::string n = "MP BBT Partition " + std::to_string(i + 2) + " ";
      mp.push_back({n + "Attribute", 0, ""});
      mp.push_back({n + "Start", mp_parts[i][0], ""});
      mp.push_back({n + "End", mp_parts[i][1], ""});
      mp.push_back({n + "Length", mp_parts[i][2], ""});
    }
    g.rows.push_back(Row("MPBBTWith12BitECC", 302)
                         .Device([] {
                           nandprog::Geometry d = e2e::ShrinkDevice(96, 4, 16);
                           d.spare_words = 128;
                           return d;
                         })
                         .Image(80)
                         .Params(mp)
                         .Bad({{1, {}}, {2, {8}}, {3, {5, 12, 30}}, {4, {14, 41, 60, 95}}}));
    // SN area 1: 100 words into page 2 of image block 3, one page long.
    std::vector<nandprog::Param> sns;
    for (u32 i = 1; i <= 8; ++i) {
      const std::string n = "SNS Partition " + std::to_string(i);
      sns.push_back({n + " Start", i == 1 ? (3 * 8 + 2) * 2048 + 100 : 0xFFFFFFFFu, ""});
      sns.push_back({n + " Size", i == 1 ? 2048u : 0u, ""});
    }
    g.rows.push_back(Row("SkipSNS", 269)
                         .Image(30)
                         .Params(sns)
                         .Bad({{1, {}}, {2, {3}}, {3, {1, 2}}, {4, {10, 11}}}));
    // Relocation tables: bad blocks replaced from the top, a bad reserve block.
    g.rows.push_back(
        Row("BBMReserveBBT", 286)
            .Params({{"MON: Number of Reserved blocks", 16, ""}, {"Spare area", 1, ""}})
            .Bad({{1, {}}, {2, {3, 95}}, {3, {5, 7, 30}}, {4, {2}}}));
    std::vector<nandprog::Param> mm;
    for (const auto& [name, value] : mm2012::Settings()) mm.push_back({name, value, ""});
    g.rows.push_back(Row("BBMMixedMM2012", 287)
                         .Device([] { return e2e::ShrinkDevice(512, 4, 40); })
                         .Image(300)
                         .Params(mm)
                         .Bad({{1, {}}, {2, {11, 12}}, {3, {2, 101}}, {4, {200, 250}}}));
    // The replacement area is 78-95: map copies on 78 and 79.
    g.rows.push_back(Row("ADIWithHiFFSSystem", 163)
                         .Image(80)
                         .Params({{"HiFFS Version", 0, ""}, {"BootCode SizeBlock", 4, ""}})
                         .Bad({{1, {}}, {2, {2, 30}}, {3, {78, 95}}, {4, {5, 50, 94}}}));
    // 64-page blocks: boot pages and table copies in the first good blocks, the product's
    // markers in the image (0xC9 on every boot page, BB FF on the table pages).
    g.rows.push_back(Row("SkipBBTWith7ByteECC", 305)
                         .Device([] { return e2e::ShrinkDevice(48, 64, 16); })
                         .Image(12)
                         .Params({{"bad block detection", 2, ""}})
                         .Bad({{1, {}}, {2, {1}}, {3, {3, 40}}, {4, {2, 5, 47}}})
                         .Edit([](nandprog::JobConfig& cfg) {
                           const u32 pb = cfg.geometry.page_bytes();
                           for (u32 p = 0; p < 128; ++p) cfg.image[p * pb + 512] = 0xC9;
                           for (u32 b = 2; b < 4; ++b) {
                             cfg.image[b * 64 * pb + 512] = 0xBB;
                             cfg.image[b * 64 * pb + 513] = 0xFF;
                           }
                         }));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
