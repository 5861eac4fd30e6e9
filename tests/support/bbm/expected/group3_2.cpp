// Expected registrations: scheme family group 3, part 2 (the QMP template schemes with pages of
// their own, the QMP v2.1 schemes with a data offset, the FlashFX Tera table and the composite).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

namespace {

constexpr const char* kQualcommChain = "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n";

}  // namespace

const std::vector<ExpectedScheme>& ExpectedGroup3_2() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Skip ECC BL", 261, "..\\BBMgr_Skip_ECC_BL", kQualcommChain},
      {"L5000 Multiple Partition style", 117, "..\\BBMgr_L5000_MPF_BBT",
       "BBMgr_L5000_MPF_BBT: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"QMP v21 En with BB Limitation", 298, "..\\BBMgr_QMP_v21_En_with_BB_Limitation",
       kQualcommChain},
      {"Qualcomm Multi PartFormat 2.1", 306, "..\\BBMgr_QualcommMultiFormat_21", kQualcommChain},
      {"BBM GXO", 300, "..\\BBMgr_BBM_GXO", kQualcommChain},
      {"Datalight FlashFX Tera", 263, "..\\BBMgr_Datalight_FlashFX_Tera",
       "BBMgr_Datalight_FlashFX_Tera: dtor\n"},
      {"Qualcomm V2.1 FlashFXPro 4", 279, "..\\BBMgr_QualcommMPF_21_FlashFX_Pro_4",
       "BBMgr_QualcommMPF_21_FX4: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
