// Expected registrations: scheme family group 2, part 1 (the skip family without partitions,
// and the schemes beside it).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

namespace {
// PAN No Map Config looks its boot storage area up by the page geometry: 512-word pages of 32
// pages, on a device that holds the area.
const Geometry kPanConfigGeometry{.dev_blocks = 1024, .img_blocks = 64, .pages_per_block = 32};
}  // namespace

const std::vector<ExpectedScheme>& ExpectedGroup2_1() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Skip HCC EFFS", 166, "..\\BBMgr_Skip_HCC_EFFS",
       "BBMgr_Skip_HCC_EFFS: dtor\nBBMgr_Skip: dtor\n"},
      {"PAN No Map Config style", 169, "..\\BBMgr_PAN_No_Map_Config",
       "BBMgrPAN_No_Map_Config: dtor\n", nullptr, &kPanConfigGeometry},
      {"Skip with Atmel BBM Largepage", 181, "..\\BBMgr_Skip_Atmel_Largepage", "BBMgr_Skip: dtor\n",
       "..\\BBMgr_Skip"},
      {"Skip With Monahans ECC", 192, "..\\BBMgr_Skip_Monahans_ECC",
       "BBMgr_Skip_Monahans_ECC: dtor\n"},
      {"Mixed style Multiple Partition", 203, "..\\BBMgr_PhoenixSkipType",
       "BBMgr_PhoenixSkipType: dtor\nBBMgr_Skip: dtor\n"},
      {"Block 0 Only", 209, "..\\BBMgr_Block0Only",
       "BBMgr_Block0OnlyType: dtor\nBBMgr_Skip: dtor\n", "..\\BBMgr_Skip"},
      {"MTK_MTD_MP", 213, "..\\BBMgr_MTK_MTD_MP", "BBMgr_MTK_MTD_MP: dtor\n"},
      {"MTK Android Nand Writer 6516", 238, "..\\BBMgr_MTK_Android_NAND_6516",
       "BBMgr_MTK6516: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip With ReedSolomonECC", 242, "..\\BBMgr_Skip_With_ReedSolomonECC", "BBMgr_Skip: dtor\n"},
      {"Skip BBT", 247, "..\\BBMgr_Skip_BBT", "BBMgr_Skip: dtor\n"},
      {"Skip BCH24-EC", 251, "..\\BBMgr_Skip_BCH24EC",
       "BBMgr_Skip_BCH24EC: dtor\nBBMgr_Skip: dtor\n", "..\\BBMgr_Skip"},
  };
  return kRows;
}

}  // namespace bbmtest
