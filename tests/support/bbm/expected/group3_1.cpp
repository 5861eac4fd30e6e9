// Expected registrations: scheme family group 3, part 1 (the skip schemes with a fixed block 0,
// the QMP partition core and template schemes, None_IgnoreBB, and the aliases of the group).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

namespace {

constexpr const char* kQualcommChain = "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n";
constexpr const char* kQmpfChain =
    "BBMgr_QualcommMPF: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n";
constexpr const char* kQmpf21Chain =
    "BBMgr_QualcommMPF_21: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n";

}  // namespace

const std::vector<ExpectedScheme>& ExpectedGroup3_1() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Skip with Check image ECC", 254, "..\\BBMgr_Skip_with_Check_image_ECC",
       "BBMgr_Skip: dtor\n"},
      {"MPF IECC", 257, "..\\BBMgr_MPF_IECC", kQualcommChain},
      {"Skip with mixed ECC", 259, "..\\BBMgr_Skip_MixedECC", kQualcommChain},
      {"MPF - Davinci", 284, "..\\BBMgr_MPF_DaVinci", kQualcommChain},
      {"Marvell Multiple Partition style", 283, "..\\BBMgr_MarvellMPF", kQualcommChain},
      {"SKIP OMAP4FX7500", 228, "..\\BBMgr_SKIP_OMAP4FX7500",
       "BBMgr_SKIP_OMAP4FX7500: dtor\nBBMgr_Skip: dtor\n"},
      {"Humax Multiple Partition style", 154, "..\\BBMgr_HumaxHDRMPF", kQualcommChain},
      {"BBM_Visteon", 265, "..\\BBMgr_Visteon",
       "BBMgr_Visteon: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"None_IgnoreBB", 273, "..\\BBMgr_None_IgnoreBB", ""},
      {"BBM_Visteon_UBI", 276, "..\\BBMgr_Visteon_UBI",
       "BBMgr_Visteon_UBI: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      // Aliases: another name and ID over an existing class's Construct; the object, its
      // destructor chain and its errors are that class's.
      {"QMP v2.1 Enhance", 266, "..\\BBMgr_QualcommMPF_21_Enhance", kQmpf21Chain,
       "..\\BBMgr_QualcommMPF_21"},
      {"Skip With 3 ByteECC", 278, "..\\BBMgr_Skip_With_3ByteECC", "BBMgr_Skip: dtor\n",
       "..\\BBMgr_Skip"},
      {"Harman Multiple Partition V3 Qoros", 256, "..\\BBMgr_HarmanMPF_V3", kQmpfChain,
       "..\\BBMgr_QualcommMPF"},
      {"Harman Multiple Partition V2.1", 167, "..\\BBMgr_HarmanMPF_V21", kQmpfChain,
       "..\\BBMgr_QualcommMPF"},
      {"Harman Multiple Partition v4", 292, "..\\BBMgr_HarmanMPF_V4", kQmpfChain,
       "..\\BBMgr_QualcommMPF"},
      {"QMP with Partial OOB Region", 293, "..\\BBMgr_QMP_with_Partial_OOB_Region", kQmpf21Chain,
       "..\\BBMgr_QualcommMPF_21"},
      {"Harman Multiple Partition v4.1", 294, "..\\BBMgr_HarmanMPF_V41", kQmpfChain,
       "..\\BBMgr_QualcommMPF"},
      {"MP with MX6 BCH ECC", 296, "..\\BBMgr_MP_with_MX6BCH_ECC", kQmpfChain,
       "..\\BBMgr_QualcommMPF"},
      {"Skip Bad Blocks with ECC", 299, "..\\BBMgr_SkipWithECC", "BBMgr_Skip: dtor\n",
       "..\\BBMgr_Skip"},
  };
  return kRows;
}

}  // namespace bbmtest
