// The all-schemes job rows of the schemes whose expected rows are in expected/group2_4.cpp.
#include <string>
#include <utility>

#include "e2e/all_schemes/rows.h"

namespace allschemes {

namespace {

// 512 blocks of 4 pages of 2048 + 64 bytes, 12 image blocks.
SchemeRow OnSmallBlocks(std::string name, u32 id) {
  return Row(std::move(name), id).Device([] { return e2e::LargePageDevice(512, 4, 20); }).Image(12);
}

}  // namespace

const SchemeGroup& RowsGroup2_4() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // The relocation-table schemes: 16 reserved blocks at the top, the codes in the spare area;
    // bad blocks in the boot blocks, the reserved area and its top block.
    const auto monahans = [](std::string name, u32 id) {
      return OnSmallBlocks(std::move(name), id)
          .Params({{"MON: Number of Reserved blocks", 16, ""}, {"Spare area", 1, ""}})
          .Bad({{1, {}}, {2, {3, 511}}, {3, {5, 7, 500}}, {4, {2}}});
    };
    // The FlashFX schemes: bad blocks at the start and at the top, where their maps go.
    const auto flashfx = [](std::string name, u32 id) {
      return OnSmallBlocks(std::move(name), id)
          .Bad({{1, {}}, {2, {1, 2}}, {3, {510, 511}}, {4, {4, 505}}});
    };
    g.rows.push_back(monahans("MonahansWithAtmelECC", 201));
    g.rows.push_back(monahans("MonahansWithInternalECC", 230));
    g.rows.push_back(monahans("MonahansWithInternalECCV2", 233));
    g.rows.push_back(monahans("MonahansWithBCHECC", 248));
    g.rows.push_back(monahans("BootRom", 225)
                         .Params({{"RBA area: Number of blocks", 20, ""}, {"Spare area", 0, ""}}));
    g.rows.push_back(flashfx("DatalightFlashFXPro33", 206));
    g.rows.push_back(flashfx("FlashFXPro33WithBCM5892", 208));
    g.rows.push_back(flashfx("DatalightFlashFXPro41", 210));
    g.rows.push_back(flashfx("FlashFXPro41WithOMAP", 212));
    // The Monahans area 0-5, the FlashFX area 6-250, 5 reserved blocks at the top.
    g.rows.push_back(Row("MonahansFX41MIX", 236)
                         .Device([] { return e2e::LargePageDevice(256, 4, 16); })
                         .Image(40)
                         .Params({{"MON: Number of Reserved blocks", 5, ""},
                                  {"MONFX41_MIX: Monahans blocks", 6, ""}})
                         .Bad({{1, {}}, {2, {1, 7}}, {3, {20, 250, 255}}, {4, {3, 100, 247}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
