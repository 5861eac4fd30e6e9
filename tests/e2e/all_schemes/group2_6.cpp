// The all-schemes job rows of the schemes whose expected rows are in expected/group2_6.cpp.
#include <filesystem>
#include <string>

#include "e2e/all_schemes/rows.h"
#include "tools/nandprog/cli.h"
#include "tools/nandprog/values.h"

namespace allschemes {

namespace {

// UBA from block 1, the unlocked area from 30, the RBA 80-95; two partitions.
std::vector<nandprog::Param> Pia() {
  std::vector<nandprog::Param> p = {{"UBA area: Start block", 1, ""},
                                    {"Unlocked area: Start block", 30, ""},
                                    {"RBA area: Start block", 80, ""},
                                    {"RBA area: Number of blocks", 16, ""},
                                    {"Partition Table Format start size", 0, ""}};
  const u32 parts[2][4] = {{1, 0x100, 0, 30}, {2, 0x200, 30, 50}};
  for (u32 i = 0; i < 2; ++i) {
    const std::string n = "Partition " + std::to_string(i + 1);
    p.push_back({n + " ID", parts[i][0], ""});
    p.push_back({n + " Attribute", parts[i][1], ""});
    p.push_back({n + " Start", parts[i][2], ""});
    p.push_back({n + " Length", parts[i][3], ""});
  }
  return p;
}

}  // namespace

const SchemeGroup& RowsGroup2_6() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SamsungGBBM22ForPIAFile", 77)
                         .Params(Pia())
                         .Bad({{1, {}}, {2, {5, 40, 80}}, {3, {12, 13, 95}}, {4, {33, 82, 94}}}));
    g.uncovered[172] = "row not yet written";  // XSR with ADI solution
    g.rows.push_back(Row("MotorolaNAND", 174));
    g.rows.push_back(Row("EMPFileSystemForSDKR2A", 146));
    g.rows.push_back(Row("LexmarkRBAStyle", 222)
                         .Device([] {
                           nandprog::Geometry g = nandprog::ReadDeviceFile(
                               std::filesystem::path(nandprog::DefaultParamsFile()).parent_path() /
                               "devices" / "sp512x8.device");
                           g.blocks = g.image_blocks = 128;
                           g.max_bad = 16;
                           return g;
                         })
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
