// Expected registrations: scheme family group 1, part 4.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup1_4() {
  static const std::vector<ExpectedScheme> kRows = {
      {"Samsung GBBM2", 33, "..\\BBMgr_GBBM2", "BBMgr_GBBM2: dtor\n"},
      {"Samsung GBBM2_UPCB", 28, "..\\BBMgr_GBBM2_UPCB", "BBMgr_GBBM2_UPCB: dtor\n"},
      {"Samsung Windows CE style", 16, "..\\BBMgr_SamMS", "BBMgr_SamMS: dtor\n"},
      {"GBBM v2.2 for SMD Image Format", 95, "..\\BBMgr_GBBM22_SMDImageFormat",
       "BBMgr_GBBM22_SMDImageFormat: dtor\n"},
      {"AMAX GBBM v2.2", 112, "..\\BBMgr_GBBM22_AMAX", "BBMgr_GBBM22_AMAX: dtor\n"},
      {"Skip_MX31", 134, "..\\BBMgr_Skip_MX31", "BBMgr_Skip_MX31: dtor\nBBMgr_Skip: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
