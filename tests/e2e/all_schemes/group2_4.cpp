// The all-schemes job rows of the schemes whose expected rows are in expected/group2_4.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup2_4() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(
        Row("MonahansWithAtmelECC", 201)
            .Device([] { return e2e::LargePageDevice(512, 4, 20); })
            .Image(12)
            .Params({{"MON: Number of Reserved blocks", 16, ""}, {"Spare area", 1, ""}})
            .Bad({{1, {}}, {2, {3, 511}}, {3, {5, 7, 500}}, {4, {2}}}));
    g.uncovered[230] = "row not yet written";  // Monahans with InternalECC
    g.uncovered[233] = "row not yet written";  // Monahans with InternalECC V2
    g.uncovered[248] = "row not yet written";  // Monahans with BCH ECC
    g.uncovered[225] = "row not yet written";  // Boot Rom
    g.rows.push_back(Row("DatalightFlashFXPro33", 206)
                         .Device([] { return e2e::LargePageDevice(512, 4, 20); })
                         .Image(12)
                         .Bad({{1, {}}, {2, {1, 2}}, {3, {510, 511}}, {4, {4, 505}}}));
    g.uncovered[208] = "row not yet written";  // FlashFX Pro 3.3 with BCM5892
    g.uncovered[210] = "row not yet written";  // Datalight FlashFX Pro 4.1
    g.uncovered[212] = "row not yet written";  // FlashFX Pro 4.1 with OMAP
    g.uncovered[236] = "row not yet written";  // Monahans_FX41_MIX
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes
