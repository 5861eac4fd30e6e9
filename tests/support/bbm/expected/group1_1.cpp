// Expected registrations: scheme family group 1, part 1 (the Qualcomm skip base, the
// multiple-partition schemes and the EFS schemes).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup1_1() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Qualcomm MSM6100 style", 6, "..\\BBMgr_Qualcomm",
       "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Qualcomm Multiple Partition style", 26, "..\\BBMgr_QualcommMPF",
       "BBMgr_QualcommMPF: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Generic Multiple Partition", 116, "..\\BBMgr_GenericMPF",
       "BBMgr_GenericMPF: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      // X-Loader Skip and NFC MPF print no destructor line of their own; their errors come from
      // the generic scheme's code (NFC MPF's bus-width error in its constructor excepted).
      {"X-Loader Skip", 114, "..\\BBMgr_X-Loader_Skip",
       "BBMgr_GenericMPF: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n", "..\\BBMgr_GenericMPF"},
      {"Qualcomm Multiple Partition v2.1", 115, "..\\BBMgr_QualcommMPF_21",
       "BBMgr_QualcommMPF_21: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Qualcomm MSM6100 EFS style", 9, "..\\BBMgr_QualcommEFS",
       "BBMgr_QualcommEFS: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Qualcomm MSM6280 EFS style", 56, "..\\BBMgr_Qualcomm6280EFS",
       "BBMgr_Qualcomm6280EFS: dtor\nBBMgr_QualcommEFS: dtor\nBBMgr_Qualcomm: dtor\n"
       "BBMgr_Skip: dtor\n"},
      {"Qualcomm MSM EFS Skip", 43, "..\\BBMgr_QualcommSkipEFS",
       "BBMgr_QualcommSkipEFS: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"NFC MPF", 129, "..\\BBMgr_NFC_ECC_Multiple_Partition",
       "BBMgr_GenericMPF: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n", "..\\BBMgr_GenericMPF"},
  };
  return kRows;
}

}  // namespace bbmtest
