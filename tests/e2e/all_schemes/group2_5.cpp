// The all-schemes job rows of the schemes whose expected rows are in expected/group2_5.cpp.
#include <string>
#include <vector>

#include "bbm/schemes/wct_cases.h"
#include "e2e/all_schemes/rows.h"

namespace allschemes {

namespace {

// The MTK WCT file-system layout on 320 blocks of 4 small pages: boot blocks 0-1; partitions
// 0-2 by plain skip, 3 an MFlash partition, 4 reserving 8 blocks, 5 tagged RESB; image blocks
// 40-49 in the region of physical blocks 48-303, the pattern block image block 50, the map
// table (10 entries, the identity) at block 60 page 1.
constexpr u32 kWctTable = (60 * 4 + 1) * 528;

std::vector<nandprog::Param> Values(const std::vector<std::pair<std::string, u32>>& v) {
  std::vector<nandprog::Param> p;
  for (const auto& [name, value] : v) p.push_back({name, value, ""});
  return p;
}

std::vector<nandprog::Param> WctFmd4() {
  std::vector<nandprog::Param> p = Values(wctcases::PartValues(
      {{2, 3, 0, 0}, {5, 3, 0, 0}, {8, 4, 0, 0}, {12, 6, 1, 0}, {20, 4, 0, 8}, {24, 4, 2, 0}}));
  const std::vector<nandprog::Param> more = {{"FMD Version", 0x400, ""},
                                             {"ECC Version", 1, ""},
                                             {"Feature set", 2, ""},
                                             {"FielSystem Start Block", 40, ""},
                                             {"FielSystem Start Physical Block", 48, ""},
                                             {"FileSystem Physical number of Blocks", 256, ""},
                                             {"Map Table Offset", kWctTable, ""}};
  p.insert(p.end(), more.begin(), more.end());
  return p;
}

void WctMapTable(std::vector<u8>& img, const nandprog::Geometry&) {
  const auto put = [&](u32 at, u32 v) {
    for (u32 i = 0; i < 4; ++i) img[at + i] = static_cast<u8>(v >> (8 * i));
  };
  put(kWctTable, 10);
  for (u32 k = 0; k < 10; ++k) put(kWctTable + 4 + 4 * k, k);
}

}  // namespace

const SchemeGroup& RowsGroup2_5() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(
        Row("HYUNDAI", 218)
            .Device([] {
              // Its table page is 512 + 64 bytes.
              nandprog::Geometry g = DeviceFile("sp512x8", 1024, 2, 50);
              g.spare_words = 64;
              return g;
            })
            .Bad({{1, {}}, {2, {10, 500}}, {3, {10, 20, 1000}}, {4, {1, 2, 3, 700, 1005}}}));
    g.rows.push_back(Row("MTKMTDMP", 214));
    g.rows.push_back(
        Row("WSPNANDTraining", 148)
            .Device([] { return DeviceFile("sp512x8", 1024, 6, 60); })
            .Image(1024)
            .Params({{"Bad Block Table Size", 40, ""}, {"Bit Mask Table Size", 128, ""}})
            .Bad({{1, {}}, {2, {5, 300, 983, 1023}}, {3, {7, 982, 1022, 1023}}, {4, {1, 981}}}));
    g.rows.push_back(Row("MTKWCTSE2CS5Style", 178)
                         .Device([] { return DeviceFile("sp512x8", 320, 4, 16); })
                         .Image(64)
                         .Params(WctFmd4())
                         .Edit([](nandprog::JobConfig& c) { WctMapTable(c.image, c.geometry); })
                         .Bad({{1, {}}, {2, {3}}, {3, {21, 48}}, {4, {6, 30, 49, 50}}}));
    // The V306 test's layout on 128 blocks: the image ends with the file system; the blocks
    // past it up to the allowance get no block. Bad blocks in a rotated partition, a code
    // partition and the regions; none in the last block.
    g.rows.push_back(
        Row("MTKWCTSE2CS5StyleV306", 185)
            .Device([] { return DeviceFile("sp512x8", 128, 4, 8); })
            .Image(60)
            .Params(Values(wctcases::Fmd5Values(wctcases::kSmall5, wctcases::kV306Parts, 384)))
            .Edit([](nandprog::JobConfig& c) { wctcases::Fmd5Image(c.image, wctcases::kSmall5); })
            .Bad({{1, {}}, {2, {61}}, {3, {3, 8}}, {4, {5, 66, 90, 100}}}));
    // The IM tables in the image: boot entries, code images (CBR, rotated, with a block table,
    // U-image, B-image) and the file system with two regions; bad blocks in the CBR image, the
    // rotated image, a region, the boot area and the last block.
    g.rows.push_back(Row("MTKWCTSE2CS5StyleV310", 232)
                         .Device([] { return DeviceFile("sp512x8", 80, 4, 4); })
                         .Image(76)
                         .Edit([](nandprog::JobConfig& c) { wctcases::ImTables(c.image); })
                         .Bad({{1, {}}, {2, {6}}, {3, {11, 41}}, {4, {2, 79}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
