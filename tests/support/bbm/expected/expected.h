// The expected-scheme table in pieces: one file of rows per family of schemes, so that work on
// one family never touches another's rows. ExpectedSchemes() joins them.
#pragma once

#include <vector>

#include "support/bbm/scheme_harness.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedBase();
const std::vector<ExpectedScheme>& ExpectedGroup1_1();
const std::vector<ExpectedScheme>& ExpectedGroup1_2();
const std::vector<ExpectedScheme>& ExpectedGroup1_3();
const std::vector<ExpectedScheme>& ExpectedGroup1_4();
const std::vector<ExpectedScheme>& ExpectedGroup1_5();
const std::vector<ExpectedScheme>& ExpectedGroup1_6();
const std::vector<ExpectedScheme>& ExpectedGroup2_1();
const std::vector<ExpectedScheme>& ExpectedGroup2_2();
const std::vector<ExpectedScheme>& ExpectedGroup2_3();
const std::vector<ExpectedScheme>& ExpectedGroup2_4();
const std::vector<ExpectedScheme>& ExpectedGroup2_5();
const std::vector<ExpectedScheme>& ExpectedGroup2_6();
const std::vector<ExpectedScheme>& ExpectedGroup2_7();
const std::vector<ExpectedScheme>& ExpectedGroup3_1();
const std::vector<ExpectedScheme>& ExpectedGroup3_2();
const std::vector<ExpectedScheme>& ExpectedGroup3_3();
const std::vector<ExpectedScheme>& ExpectedGroup3_4();
const std::vector<ExpectedScheme>& ExpectedGroup3_5();
const std::vector<ExpectedScheme>& ExpectedGroup3_6();
const std::vector<ExpectedScheme>& ExpectedGroup3_7();
const std::vector<ExpectedScheme>& ExpectedGroup4_1();
const std::vector<ExpectedScheme>& ExpectedGroup4_2();
const std::vector<ExpectedScheme>& ExpectedGroup4_3();
const std::vector<ExpectedScheme>& ExpectedGroup4_4();
const std::vector<ExpectedScheme>& ExpectedGroup4_5();

}  // namespace bbmtest
