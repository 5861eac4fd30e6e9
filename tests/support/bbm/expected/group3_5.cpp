// Expected registrations: scheme family group 3, part 5 (the reserved-block-area table
// schemes and the XSR control blocks).
#include "support/bbm/expected/expected.h"

namespace bbmtest {

namespace {
// The fixed layouts need devices above their reserved area's start.
const Geometry kLge25Geometry{.dev_blocks = 2048, .img_blocks = 2048, .max_bad = 16};
const Geometry kLge22Geometry{.dev_blocks = 4096, .img_blocks = 4096, .max_bad = 16};
const Geometry kLge14Geometry{.dev_blocks = 1024, .img_blocks = 1024, .max_bad = 16};
}  // namespace

const std::vector<ExpectedScheme>& ExpectedGroup3_5() {
  static const std::vector<ExpectedScheme> kRows = {
      {"RBALGE25", 275, "..\\BBMgr_RBA_LGE25", "", nullptr, &kLge25Geometry},
      {"RBALGE14", 277, "..\\BBMgr_RBA_LGE14", "", nullptr, &kLge14Geometry},
      {"RBALGE22", 280, "..\\BBMgr_RBA_LGE22", "", nullptr, &kLge22Geometry},
      {"BCM Rererved Style", 193, "..\\BBMgr_RBA4BCM", ""},
      {"Samsung GBBM2 XSR", 262, "..\\BBMgr_Samsung_GBBM2_XSR", "BBMgr_Samsung_GBBM2_XSR: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
