// Expected registrations: scheme family group 4, part 5.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

namespace {
// The DaVinci table page needs 2048 main and 64 spare bytes.
const Geometry kDaVinciGeometry{.main_words = 2048, .spare_words = 64};
// The replacement-block scheme takes 1024-block devices only.
const Geometry kRbaBch16Geometry{
    .dev_blocks = 1024, .img_blocks = 1024, .main_words = 2048, .spare_words = 64};
}  // namespace

const std::vector<ExpectedScheme>& ExpectedGroup4_5() {
  static const std::vector<ExpectedScheme> kRows = {
      {"NewSTO MP With BBT", 0x139, "..\\BBMgr_NewSTO",
       "BBMgr_NewSTO: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"MPF DavinCi with Bbt", 0x13E, "..\\BBMgr_MPF_DaVinci_BBT",
       "BBMgr_MPF_DaVinci_BBT: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n", nullptr,
       &kDaVinciGeometry},
      {"SONY Multiple Partition style", 0x134, "..\\BBMgr_SONY_MPF_BBT2",
       "BBMgr_SONY_MPF_BBT2: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Three Region With BBT and ECC", 0x150, "..\\BBMgr_Three_Region_With_BBT_ECC",
       "BBMgr_ThreeRegionWithBBTECC: dtor\n"},
      {"RBA BBT BCH16", 0x15E, "..\\BBMgr_RBA_BBT_BCH16", "BBMgr_BBM_RBA_BBT_BCH16: dtor\n",
       nullptr, &kRbaBch16Geometry},
  };
  return kRows;
}

}  // namespace bbmtest
