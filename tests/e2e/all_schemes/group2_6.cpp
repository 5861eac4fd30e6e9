// The all-schemes job rows of the schemes whose expected rows are in expected/group2_6.cpp.
#include <filesystem>
#include <string>

#include "e2e/all_schemes/rows.h"
#include "tools/nandprog/cli.h"
#include "tools/nandprog/values.h"

namespace allschemes {

namespace {

// "Partition <n> ID/Attribute/Start/Length", n = 1 .. 2, after `areas` (the area parameters).
std::vector<nandprog::Param> GbbmPartitions(std::vector<nandprog::Param> areas,
                                            const u32 (&parts)[2][4]) {
  areas.push_back({"Partition Table Format start size", 0, ""});
  for (u32 i = 0; i < 2; ++i) {
    const std::string n = "Partition " + std::to_string(i + 1);
    areas.push_back({n + " ID", parts[i][0], ""});
    areas.push_back({n + " Attribute", parts[i][1], ""});
    areas.push_back({n + " Start", parts[i][2], ""});
    areas.push_back({n + " Length", parts[i][3], ""});
  }
  return areas;
}

// UBA from block 1, the unlocked area from 30, the RBA 80-95; two partitions.
std::vector<nandprog::Param> Pia() {
  const u32 parts[2][4] = {{1, 0x100, 0, 30}, {2, 0x200, 30, 50}};
  return GbbmPartitions({{"UBA area: Start block", 1, ""},
                         {"Unlocked area: Start block", 30, ""},
                         {"RBA area: Start block", 80, ""},
                         {"RBA area: Number of blocks", 16, ""}},
                        parts);
}

// Boot code in blocks 0-3, the unlocked area from 13, the RBA 80-95; two partitions.
std::vector<nandprog::Param> AdiXsr() {
  const u32 parts[2][4] = {{0x10, 0x1000, 0, 13}, {0x20, 0x2000, 13, 50}};
  return GbbmPartitions({{"Unlocked area: Start block", 13, ""},
                         {"RBA area: Start block", 80, ""},
                         {"RBA area: Number of blocks", 16, ""},
                         {"BootCode SizeBlock", 4, ""}},
                        parts);
}

}  // namespace

const SchemeGroup& RowsGroup2_6() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SamsungGBBM22ForPIAFile", 77)
                         .Params(Pia())
                         .Bad({{1, {}}, {2, {5, 40, 80}}, {3, {12, 13, 95}}, {4, {33, 82, 94}}}));
    g.rows.push_back(
        Row("XSRWithADISolution", 172)
            .Params(AdiXsr())
            .Bad({{1, {}}, {2, {2, 5, 40, 81}}, {3, {3, 20, 95}}, {4, {1, 14, 60, 90}}}));
    g.rows.push_back(Row("MotorolaNAND", 174));
    g.rows.push_back(
        Row("EMPFileSystemForSDKR2A", 146)
            .Device([] { return WholeSpareMarks(e2e::ShrinkDevice()); })
            .Bad({{1, {}}, {2, {2, 3, 17}}, {3, {40, 79, 80, 95}}, {4, {5, 6, 7, 60}}}));
    g.rows.push_back(Row("LexmarkRBAStyle", 222)
                         .Device([] { return DeviceFile("sp512x8", 128, 32, 16); })
                         .Image(100)
                         .Params({{"Lex: Manufactory ID", 0xEC, ""},
                                  {"Lex: Device ID", 0x75, ""},
                                  {"Lex: Number of Reserved blocks", 16, ""},
                                  {"bad block detection", 2, ""},
                                  {"Check BB Marker In DataFile", 0, ""}})
                         .Bad({{1, {}}, {2, {5, 40}}, {3, {101, 127}}, {4, {3, 4, 120}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
