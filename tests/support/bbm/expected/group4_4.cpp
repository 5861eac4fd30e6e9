// Expected registrations: scheme family group 4, part 4 (Segger, the small skip variants and
// the two-block table schemes).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

namespace {
// Pages of 2048 main words and 64 spare words (the i.MX35 and the BCH-18 table pages).
const Geometry kImx35Geometry{.main_words = 2048, .spare_words = 64};
}  // namespace

const std::vector<ExpectedScheme>& ExpectedGroup4_4() {
  // The skip schemes without errors of their own report BBMgr_Skip's (its walk's error 40).
  static const std::vector<ExpectedScheme> kRows = {
      {"Skip with Segger StorageLayer", 0x136, "..\\BBMgr_Segger_StorageLayer",
       "BBMgr_Segger_StorageLayer: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip with Segger Emfile", 0x13d, "..\\BBMgr_Ship_With_Segger_Emfile",
       "BBMgr_Ship_With_Segger_Emfile: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip with BB list", 0x65, "..\\BBMgr_Skip_BBList", "BBMgr_Skip_BBL: dtor\n"},
      {"BBM Skip Endian SWap", 0x159, "..\\BBMgr_Skip_EndianSWap",
       "BBMgr_Skip_EndianSwap: dtor\nBBMgr_Skip: dtor\n", "..\\BBMgr_Skip"},
      // A new name for the i.MX35 scheme: its destructor and its errors are the base's.
      {"Generic MPF NFC BBT ECC HLSWAP", 0x15f, "..\\BBMgr_GMPF_NFC_IMX35_BBT_HLSWAP",
       "BBMgr_GMPF_NFC_IMX35_BBT: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n",
       "..\\BBMgr_GMPF_NFC_IMX35_BBT", &kImx35Geometry},
      {"Skip End Free Pages", 0x155, "..\\BBMgr_Skip_EndFreePages",
       "BBMgr_SkipEndFreePages: dtor\nBBMgr_Skip: dtor\n", "..\\BBMgr_Skip"},
      {"Skip SG BBT MPF BCH8", 0x13a, "..\\BBMgr_Skip_SG_BBT_MPF_BCH8",
       "BBMgr_Skip_SG_BBT_MPF_BCH8: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip BBT MPF BCH18 STM", 0x13f, "..\\BBMgr_Skip_BBT_MPF_BCH18_STM",
       "BBMgr_Skip_BBT_MPF_BCH18_STM: dtor\nBBMgr_Skip: dtor\n"},
      // Pages of 2048 main words only; the mark offset becomes 48.
      {"Generic MPF256 BCH18 BBT", 0x14f, "..\\BBMgr_Skip_SG_BBT_MPF_V3",
       "BBMgr_Skip_SG_BBT_MPF_V3: dtor\nBBMgr_Skip: dtor\n", nullptr, &kImx35Geometry, 48},
      {"Skip BBT MPF HD62ECC HCC", 0x143, "..\\BBMgr_Skip_BBT_MPF_HD62ECC_HCC",
       "BBMgr_Skip_BBT_MPF_HD62ECC_HCC: dtor\nBBMgr_Skip: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
