// Expected registrations: scheme family group 2, part 3 (the i.MX table schemes).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

namespace {
// The i.MX table pages need pages of at least 512 bytes; the i.MX35 ones 2112.
const Geometry kImx35Geometry{.main_words = 2048, .spare_words = 64};
}  // namespace

const std::vector<ExpectedScheme>& ExpectedGroup2_3() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Generic MPF NFC_IMX_ECC & BBT", 173, "..\\BBMgr_GMPF_NFC_IMX_ECC_BBT",
       "BBMgr_GMPF_NFC_IMX_ECC_BBT: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
      {"Generic MPF NFC BBT ECC", 220, "..\\BBMgr_GMPF_NFC_IMX35_BBT",
       "BBMgr_GMPF_NFC_IMX35_BBT: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n", nullptr,
       &kImx35Geometry},
  };
  return kRows;
}

}  // namespace bbmtest
