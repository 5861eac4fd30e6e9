// Expected registrations: scheme family group 1, part 2 (the skip variants).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup1_2() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Skip Bad Blocks for MLC", 98, "..\\BBMgr_Skip_MLC", "BBMgr_Skip_MLC: dtor\n"},
      {"Skip bad blocks MLC2", 138, "..\\BBMgr_Skip_MLC2", "BBMgr_Skip_MLC2: dtor\n"},
      {"Skip bad blocks MLC4", 176, "..\\BBMgr_Skip_MLC4", "BBMgr_Skip_MLC4: dtor\n"},
      {"Skip bad blocks MLC5", 186, "..\\BBMgr_Skip_MLC5", "BBMgr_Skip_MLC5: dtor\n"},
      {"Skip bad blocks MLC3", 139, "..\\BBMgr_Skip_MLC3", "BBMgr_Skip_MLC3: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
