// Expected registrations: scheme family group 1, part 6.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

// Supplies six rows, built on the first call and returned by reference to one static vector, so
// begin and end taken from two separate calls belong to the same container. Two rows share the
// name Voicemate2, and only their IDs, 51 and 65, tell them apart in a lookup.
const std::vector<ExpectedScheme>& ExpectedGroup1_6() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Voicemate2", 51, "..\\BBMgr_Voicemate2", "BBMgr_Voicemate2: dtor\nBBMgr_Skip: dtor\n"},
      {"Voicemate2", 65, "..\\BBMgr_Voicemate2_1_27",
       "BBMgr_Voicemate2_1: dtor\nBBMgr_Skip: dtor\n"},
      {"Mixed style Multiple Partition", 156, "..\\BBMgr_MixedStyleMPF",
       "BBMgr_MixedStyleMPF: dtor\n"},
      {"Samsung PocketMory Filesystem", 111, "..\\BBMgr_SAM_PocketMory",
       "BBMgr_SAMSUNG_Pocketmory: dtor\n"},
      {"MTK File Trans format", 99, "..\\BBMgr_MTK",
       "BBMgr_MTK: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"MTK NAND FDM 4.5", 157, "..\\BBMgr_MTK_FDM45",
       "BBMgr_MTK_FDM45: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
