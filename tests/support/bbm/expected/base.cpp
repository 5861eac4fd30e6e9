// Expected registrations: the framework schemes.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedBase() {
  static const std::vector<ExpectedScheme> kRows = {
      {"None", 0, "..\\BBMgr_None", "BBMgr_None: dtor\n"},
      {"Skip Bad Blocks", 1, "..\\BBMgr_Skip", "BBMgr_Skip: dtor\n"},
      {"Techsonic Mode4 style", 53, "..\\BBMgr_MODE4", "BBMgr_MODE4: dtor\nBBMgr_Skip: dtor\n"},
      {"Techsonic Mode5 style", 72, "..\\BBMgr_MODE5", "BBMgr_MODE5: dtor\nBBMgr_Skip: dtor\n"},
      {"File System style", 11, "..\\BBMgr_FS", "BBMgrFS: dtor\n"},
  };
  return kRows;
}

}  // namespace bbmtest
