// Expected registrations: the framework schemes.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedBase() {
  static const std::vector<ExpectedScheme> kRows = {
      {"None", 0, "..\\BBMgr_None"},
      {"Skip Bad Blocks", 1, "..\\BBMgr_Skip"},
      {"Techsonic Mode4 style", 53, "..\\BBMgr_MODE4"},
      {"Techsonic Mode5 style", 72, "..\\BBMgr_MODE5"},
      {"File System style", 11, "..\\BBMgr_FS"},
  };
  return kRows;
}

}  // namespace bbmtest
