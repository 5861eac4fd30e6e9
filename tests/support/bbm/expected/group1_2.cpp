// Expected registrations: scheme family group 1, part 2 (the skip variants).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup1_2() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Skip PalmOne", 39, "..\\BBMgr_Skip_PalmOne", "BBMgr_Skip_PalmOne: dtor\n"},
      {"Skip Bad Blocks for MLC", 98, "..\\BBMgr_Skip_MLC", "BBMgr_Skip_MLC: dtor\n"},
      {"Skip bad blocks MLC2", 138, "..\\BBMgr_Skip_MLC2", "BBMgr_Skip_MLC2: dtor\n"},
      {"Skip bad blocks MLC4", 176, "..\\BBMgr_Skip_MLC4", "BBMgr_Skip_MLC4: dtor\n"},
      {"Skip bad blocks MLC5", 186, "..\\BBMgr_Skip_MLC5", "BBMgr_Skip_MLC5: dtor\n"},
      {"Skip bad blocks MLC3", 139, "..\\BBMgr_Skip_MLC3", "BBMgr_Skip_MLC3: dtor\n"},
      {"Thales Navigation Skip", 23, "..\\BBMgr_Thales_Nav_Skip", "BBMgr_Thales_Nav_Skip: dtor\n"},
      {"Magellan Navigation large blocks", 150, "..\\BBMgr_Magellan_Nav_Skip",
       "BBMgr_Magellan_Nav_Skip: dtor\n"},
      {"Skip Bad Blocks within PrivateArea", 107, "..\\BBMgr_Skip_PrivateArea",
       "BBMgr_Skip_PRA: dtor\n"},
      {"Skip with Specail Bad Block Mark", 60, "..\\BBMgr_Skip_BBMark",
       "BBMgr_Skip_BBMark: dtor\n"},
      {"Skip_Inventec", 88, "..\\BBMgr_Skip_Inventec", "BBMgr_Skip_Inventec: dtor\n"},
      {"1000 Logical Block Skip", 21, "..\\BBMgr_1000_Logical_Block_Skip",
       "BBMgr_1000_Logical_Block_Skip: dtor\n"},
      {"1000 Logical Block Skip 2.0", 54, "..\\BBMgr_1000_Logical_Block_Skip_2",
       "BBMgr_2_1000_LogBlock_Skip: dtor\n"},
      {"Palm MultiPartition", 93, "..\\BBMgr_Palm_MultiPartition", "BBMgr_PalmMP: dtor\n"},
      {"Skip with Required Good Blocks", 94, "..\\BBMgr_Skip_RGB", "BBMgr_Skip_RGB: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
