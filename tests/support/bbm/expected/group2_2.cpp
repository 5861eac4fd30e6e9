// Expected registrations: scheme family group 2, part 2 (the sixteen-partition family and the
// multi bad-block scheme).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

// Supplies the rows of this part from a static vector that lives until the program ends. Each
// chain lists destructor lines from the most derived class to the base, in the order they are
// printed, and leaves out the closing BadBlockMgr line because DestructorChainMatches appends it.
const std::vector<ExpectedScheme>& ExpectedGroup2_2() {
  // The chain text is compared character by character, so the spelling "Destruct()" without a
  // colon in the rows 219 and 231 has to stay as it is. Row 231 also names a second file, whose
  // chain is the tail of its own.
  static const std::vector<ExpectedScheme> kRows = {
      {"BroadCom XOR Remapping", 86, "..\\BBMgr_BH200_Broadcom",
       "BBMgr_BH200_Broadcom: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"NComputing L300 0.4", 182, "..\\BBMgr_NC_L300_04",
       "BBMgr_NC_L300_04: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Harman Multiple Partition style", 190, "..\\BBMgr_HarmanMPF",
       "BBMgr_HarmanMPF: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Qualcomm Multiple Partition style", 217, "..\\BBMgr_Skip_MPF_OMAP",
       "BBMgr_Skip_MPF_OMAP: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"QMP with Special BB Mark", 219, "..\\BBMgr_QMPwithSpecialBBM",
       "BBMgr_QMP_spBBM Destruct()\nBBMgr_QualcommMPF: dtor\nBBMgr_Qualcomm: dtor\n"
       "BBMgr_Skip: dtor\n"},
      {"Skip with Partition V21 style", 215, "..\\BBMgr_Skip_Partition_V21",
       "BBMgr_SkipMPF_V21: dtor\nBBMgr_Skip: dtor\n"},
      {"Harman Multiple Partition V2 style", 221, "..\\BBMgr_HarmanMPF_V2",
       "BBMgr_HarmanMPF_V2: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"QMP with BRCM ECC", 231, "..\\BBMgr_QMPBRCMECC",
       "BBMgr_QMP_BRCM_ECC Destruct()\nBBMgr_QualcommMPF: dtor\nBBMgr_Qualcomm: dtor\n"
       "BBMgr_Skip: dtor\n",
       "..\\BBMgr_QualcommMPF"},
      {"Skip MPF BTSS", 237, "..\\BBMgr_Skip_MPF_BTSS",
       "BBMgr_MPF_BTTS: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Multi bad block scheme multi partition style", 243, "..\\BBMgr_MBBS_MPF",
       "BBMgr_MBBS_MPF: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
