// The all-schemes job rows of the schemes whose expected rows are in expected/group1_4.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

namespace {

// Locked area 1-39, unlocked 40-79, RBA 80-95 holding the PCBs and the replacements.
std::vector<nandprog::Param> GbbmAreas(std::vector<nandprog::Param> extra = {}) {
  std::vector<nandprog::Param> p = {
      {"UBA area: Start block", 1, ""},  {"Unlocked area: Start block", 40, ""},
      {"RBA area: Start block", 80, ""}, {"RBA area: Number of blocks", 16, ""},
      {"OS: Start block", 0, ""},        {"OS: Number of blocks", 1, ""}};
  p.insert(p.end(), extra.begin(), extra.end());
  return p;
}

// The areas, three partition entries and the product record of the GBBM v2.2 control pages.
std::vector<nandprog::Param> Gbbm22Params() {
  std::vector<nandprog::Param> p = GbbmAreas({{"NumOfPartEntry", 3, ""}});
  const u32 parts[3][4] = {{1, 0x10, 0, 100}, {2, 0x20, 100, 200}, {0x33, 0, 300, 50}};
  for (u32 i = 0; i < 3; ++i) {
    const std::string n = "Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "ID", parts[i][0], ""});
    p.push_back({n + "Attribute", parts[i][1], ""});
    p.push_back({n + "Start", parts[i][2], ""});
    p.push_back({n + "Length", parts[i][3], ""});
  }
  p.push_back({"EPIAID", 0x12345678, ""});
  p.push_back({"EPIASize", 0x1000, ""});
  p.push_back({"EPIAInf1", std::nullopt, "Product A"});
  p.push_back({"EPIAInf2", std::nullopt, std::string(300, 'x')});
  return p;
}

}  // namespace

const SchemeGroup& RowsGroup1_4() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // Its own job test's device: 2048-byte pages compose only on a 16-bit bus (1024 words).
    g.rows.push_back(Row("SamsungGBBM2", 33)
                         .Device([] { return DeviceFile("lp2048x16", 128, 8, 16); })
                         .Image(30)
                         .Params({{"UBA area: Start block", 1, ""},
                                  {"Unlocked area: Start block", 50, ""},
                                  {"RBA area: Start block", 112, ""},
                                  {"RBA area: Number of blocks", 16, ""},
                                  {"OS: Start block", 0, ""},
                                  {"OS: Number of blocks", 1, ""}})
                         .Bad({{1, {}}, {2, {7, 60, 112}}, {3, {20, 127}}, {4, {55, 113, 126}}}));
    g.rows.push_back(Row("SamsungGBBM2UPCB", 28)
                         .Params(GbbmAreas({{"LPCB location in image file", 0, ""}}))
                         .MostBad(8));
    // The image fills the 80 blocks below the allowance; the table block is the last of them.
    g.rows.push_back(Row("SamsungWindowsCEStyle", 16).Image(80));
    g.rows.push_back(Row("GBBM22ForSMDImageFormat", 95).Params(Gbbm22Params()).MostBad(8));
    g.rows.push_back(Row("AMAXGBBM22", 112).Params(Gbbm22Params()).MostBad(8));
    // The whole device's image; image block 92 (the first of the top four) holds the block-info
    // area: the signature, entry 0 naming block 5, entry 9 (past the first sector) block 94.
    g.rows.push_back(Row("SkipMX31", 134).Image(96).Edit([](nandprog::JobConfig& cfg) {
      const nandprog::Geometry& g = cfg.geometry;
      std::vector<u8>& img = cfg.image;
      u8* area = &img[92 * g.block_bytes()];
      store_le32(area, 0x400DB1B1);
      for (u32 i = 0; i < 16; ++i) {
        const u32 e = 96 + 48 * i, at = e <= 512 ? e : e + 16;
        store_le32(area + at + 4, i == 0 || i == 9 ? 1 : 255);
        store_le32(area + at + 8, i == 9 ? 94 : 5);
      }
    }));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
