// Expected registrations: scheme family group 2, part 1 (the skip family without partitions,
// and the schemes beside it).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup2_1() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Skip HCC EFFS", 166, "..\\BBMgr_Skip_HCC_EFFS",
       "BBMgr_Skip_HCC_EFFS: dtor\nBBMgr_Skip: dtor\n"},
      {"Skip with Atmel BBM Largepage", 181, "..\\BBMgr_Skip_Atmel_Largepage", "BBMgr_Skip: dtor\n",
       "..\\BBMgr_Skip"},
      {"Skip With Monahans ECC", 192, "..\\BBMgr_Skip_Monahans_ECC",
       "BBMgr_Skip_Monahans_ECC: dtor\n"},
      {"Block 0 Only", 209, "..\\BBMgr_Block0Only",
       "BBMgr_Block0OnlyType: dtor\nBBMgr_Skip: dtor\n", "..\\BBMgr_Skip"},
      {"Skip With ReedSolomonECC", 242, "..\\BBMgr_Skip_With_ReedSolomonECC", "BBMgr_Skip: dtor\n"},
      {"Skip BBT", 247, "..\\BBMgr_Skip_BBT", "BBMgr_Skip: dtor\n"},
      {"Skip BCH24-EC", 251, "..\\BBMgr_Skip_BCH24EC",
       "BBMgr_Skip_BCH24EC: dtor\nBBMgr_Skip: dtor\n", "..\\BBMgr_Skip"},
  };
  return kRows;
}

}  // namespace bbmtest
