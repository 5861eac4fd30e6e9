// Expected registrations: scheme family group 2, part 3 (the i.MX table schemes).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

namespace {
// The i.MX35 and i.MX51 2K table pages need pages of 2048 + 64 bytes.
const Geometry kImx35Geometry{.main_words = 2048, .spare_words = 64};
// Skip_MX51 serves 4096 + 224 byte pages and reads its DPS structure from four pages.
const Geometry kMx51Geometry{.pages_per_block = 4, .main_words = 4096, .spare_words = 224};
// Skip in Partitions with Table: 4096-byte pages with 16 spare bytes per sector; its info
// blocks list blocks up to 111 and the data blocks of its page pairs.
const Geometry kSpwtGeometry{
    .dev_blocks = 384, .img_blocks = 384, .main_words = 4096, .spare_words = 128};
}  // namespace

const std::vector<ExpectedScheme>& ExpectedGroup2_3() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Generic MPF NFC_IMX_ECC & BBT", 173, "..\\BBMgr_GMPF_NFC_IMX_ECC_BBT",
       "BBMgr_GMPF_NFC_IMX_ECC_BBT: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Generic MPF NFC BBT ECC", 220, "..\\BBMgr_GMPF_NFC_IMX35_BBT",
       "BBMgr_GMPF_NFC_IMX35_BBT: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n", nullptr,
       &kImx35Geometry},
      {"Multiple Partition Uboot", 184, "..\\BBMgr_MPF_Uboot",
       "BBMgr_MPF_Uboot: dtor\nBBMgr_GenericMPF: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n",
       nullptr, &kImx35Geometry},
      {"Skip_MX51", 177, "..\\BBMgr_Skip_MX51", "BBMgr_Skip_MX51: dtor\nBBMgr_Skip: dtor\n",
       nullptr, &kMx51Geometry},
      {"Skip in Partitions with Table", 183, "..\\BBMgr_Skip_Partition_Table",
       "BBMgr_Skip_Partition_Table: dtor\n", nullptr, &kSpwtGeometry},
      {"Skip_iMX51_2Kpage", 197, "..\\BBMgr_Skip_iMX51_2Kpage",
       "BBMgr_Skip_iMX51_2Kpage: dtor\nBBMgr_Skip: dtor\n", nullptr, &kImx35Geometry},
  };
  return kRows;
}

}  // namespace bbmtest
