// Expected registrations: scheme family group 3, part 3 (the "Bbt0"/"1tbB" flash-table schemes
// of the i.MX25, i.MX27, Xilinx, MPC8313 and BCH24_45 controllers, and the i.MX28 boot scheme).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

namespace {

constexpr const char* kQualcommChain = "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n";

}  // namespace

const std::vector<ExpectedScheme>& ExpectedGroup3_3() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Generic MPF NFC IMX25 BBT", 252, "..\\BBMgr_GMPF_NFC_IMX25_BBT", kQualcommChain},
      {"Generic MPF IMX27 BBT", 270, "..\\BBMgr_GMPF_NFC_IMX27_BBT", kQualcommChain},
      {"Generic MPF NFC IMX28 BBT", 281, "..\\BBMgr_GMPF_NFC_IMX28_BBT", kQualcommChain},
      {"Generic MPF NFC BBT ECC", 289, "..\\BBMgr_GMPF_Xilinx_ECC_BBT", kQualcommChain},
      {"Generic MPF NFC BBT ECC", 291, "..\\BBMgr_GMPF_MPC8313_ECC_BBT", kQualcommChain},
      {"Generic MPF NFC BBT ECC", 304, "..\\BBMgr_GMPF_BCH24_45_ECC_BBT", kQualcommChain},
  };
  return kRows;
}

}  // namespace bbmtest
