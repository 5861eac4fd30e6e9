// Expected registrations: scheme family group 4, part 3 (the multiple-partition skip schemes and
// the aliases of the group).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

namespace {

// Chain shared by the five alias rows below that point at BBMgr_QualcommMPF. The lines run from
// derived class to base, and the BadBlockMgr line is left out because DestructorChainMatches adds
// it before comparing.
constexpr const char* kQmpfChain =
    "BBMgr_QualcommMPF: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n";

}  // namespace

// Supplies the rows of this part from one static vector, first the schemes with classes of their
// own and then the aliases. An alias keeps its own name, ID and file name but carries the chain of
// the class it reuses, plus that class's file as an extra value at the end of the row.
const std::vector<ExpectedScheme>& ExpectedGroup4_3() {
  // IDs must stay unique across all parts, since FindExpectedScheme returns the first row with a
  // matching ID and a later duplicate would never be found. The letter case of the hexadecimal
  // digits does not matter: 0x14e and 0x14E are both 334.
  static const std::vector<ExpectedScheme> kRows = {
      {"Skip MPF unlimit BLK", 0x147, "..\\BBMgr_SkipMPF_UnlimitBLK",
       "BBMgr_SkipMPFUnLimitBLK: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip BCH4", 0x137, "..\\BBMgr_Skip_BCH4",
       "BBMgr_Skip_BCH4: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"SKIP MPF OMAP V3", 0x14e, "..\\BBMgr_SKIP_MPF_OMAP_V3",
       "BBMgr_Skip_MPF_OMAP_V3: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip MPF BCH4 7B", 0x15b, "..\\BBMgr_Skip_MPF_BCH4_7B",
       "BBMgr_Skip_BCH4_7B: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"BBM Mixed MPF Engage", 0x153, "..\\BBMgr_Mixed_MPF_Engage",
       "BBMgr_Mixed_MPF_Engage: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"QMP v2.1 with Max Bad Blocks", 0x13c, "..\\BBMgr_QualcommMPF_21_MaxBB",
       "BBMgr_QualcommMPF_21_MaxBB: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"QMP v21 En with BB Limitation 256P", 0x160, "..\\BBMgr_QMP_v21_En_with_BB_Limit_256P",
       "BBMgr_QMP_v21_En_with_BB_Limit_256P: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Multiple Partition Style", 0x151, "..\\BBMgr_Multiple_Partition_Style",
       "BBMgr_MultiPartitionStyle: dtor\n"},
      {"SKip MPF XMM7160", 0x154, "..\\BBMgr_SkipMPF_XMM7160",
       "BBMgr_SkipMPFXMM7160: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip MPF with MitraStar Header", 0x157, "..\\BBMgr_Skip_MPF_MitraStar",
       "BBMgr_Skip_MPF_MitraStar: dtor\nBBMgr_Skip: dtor\n"},
      // Aliases: another name and ID over an existing class's Construct; the object, its
      // destructor chain and its errors are that class's.
      {"Skip BB With Hamming Ecc", 0x13b, "..\\BBMgr_Skip_BB_With_Hamming_Ecc",
       "BBMgr_Skip: dtor\n", "..\\BBMgr_Skip"},
      {"Skip BB With BBT With BCH4 Ecc", 0x142, "..\\BBMgr_Skip_BB_With_BBT_With_BCH4_Ecc",
       "BBMgr_Skip: dtor\n", "..\\BBMgr_Skip"},
      {"Skip SG BCH4 32B Spare", 0x149, "..\\BBMgr_BBM_Skip_SG_BCH4_32B_Spare",
       "BBMgr_Skip: dtor\n", "..\\BBMgr_Skip"},
      {"Qualcomm IPQ40XX BCH4", 0x14b, "..\\BBMgr_Qualcomm_IPQ40XX_BCH4", kQmpfChain,
       "..\\BBMgr_QualcommMPF"},
      {"MP AM3354 BCH8 UBI", 0x14a, "..\\BBMgr_MP_AM3554_BCH8_UBI", kQmpfChain,
       "..\\BBMgr_QualcommMPF"},
      {"MP SG BCH4 32B Spare", 0x14c, "..\\BBMgr_BBM_MP_SG_BCH4_32B_Spare", kQmpfChain,
       "..\\BBMgr_QualcommMPF"},
      {"MP SG BCHBCMV72", 0x15c, "..\\BBMgr_MP_SG_BCHBCMV72", kQmpfChain, "..\\BBMgr_QualcommMPF"},
      {"MP SG BCH4BCMV72", 0x163, "..\\BBMgr_MP_SG_BCH4BCMV72", kQmpfChain,
       "..\\BBMgr_QualcommMPF"},
  };
  // The reference stays valid until the program ends, and the rows are not rebuilt on later calls.
  return kRows;
}

}  // namespace bbmtest
