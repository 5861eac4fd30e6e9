// Expected registrations: scheme family group 1, part 3 (partitions given in pages, the Marvell,
// Infinion and MLC partition schemes, the Linux-style table, DPS, read-back).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup1_3() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Skip with Partition style", 66, "..\\BBMgr_Skip_Partition",
       "BBMgr_SkipMPF: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip with Partition style", 120, "..\\BBMgr_Skip_Partition_OMAP_boot",
       "BBMgr_SkipMPF_OMAP: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip with Partition style", 149, "..\\BBMgr_Skip_Partition_NO_OMAP_boot",
       "BBMgr_SkipMPF_No_OMAP: dtor\nBBMgr_Skip: dtor\n"},
      {"Marvell File System", 105, "..\\BBMgr_Marvell",
       "BBMgr_Marvell: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Infinion Multiple Partitions style", 136, "..\\BBMgr_InfinionMPF",
       "BBMgr_InfinionMPF: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Multiple Parition Skip for MLC", 153, "..\\BBMgr_SkipMPF_MLC",
       "BBMgr_SkipMPF_MLC: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Multi-Partition w NFC an BBT", 160, "..\\BBMgr_NFC_GMPF_LinBBT",
       "BBMgr_NFC_GMPF_LinBBT: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip with DPS", 84, "..\\BBMgr_Skip_DPS", "BBMgr_Skip_DPS: dtor\n"},
      {"BBM_ReadBack", 140, "..\\BBMgr_ReadBack", "BBMgr_ReadBack: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
