// The schemes the module registers: name, unique ID and file name exactly as the registry gives
// them, joined from the per-family files under expected/.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedSchemes() {
  static const std::vector<ExpectedScheme> kSchemes = [] {
    using Rows = const std::vector<ExpectedScheme>& (*)();
    const Rows parts[] = {
        &ExpectedBase,     &ExpectedGroup1_1, &ExpectedGroup1_2, &ExpectedGroup1_3,
        &ExpectedGroup1_4, &ExpectedGroup1_5, &ExpectedGroup1_6, &ExpectedGroup2_1,
        &ExpectedGroup2_2, &ExpectedGroup2_3, &ExpectedGroup2_4, &ExpectedGroup2_5,
        &ExpectedGroup2_6, &ExpectedGroup2_7, &ExpectedGroup3_1, &ExpectedGroup3_2,
        &ExpectedGroup3_3, &ExpectedGroup3_4, &ExpectedGroup3_5, &ExpectedGroup3_6,
        &ExpectedGroup3_7, &ExpectedGroup4_1, &ExpectedGroup4_2, &ExpectedGroup4_3,
        &ExpectedGroup4_4, &ExpectedGroup4_5,
    };
    std::vector<ExpectedScheme> all;
    for (Rows p : parts) all.insert(all.end(), p().begin(), p().end());
    return all;
  }();
  return kSchemes;
}

}  // namespace bbmtest
