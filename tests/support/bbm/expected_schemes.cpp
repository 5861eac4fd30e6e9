// The schemes the module registers: name, unique ID and file name exactly as the registry gives
// them. Every scheme issue adds its rows here.
#include "support/bbm/scheme_harness.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedSchemes() {
  static const std::vector<ExpectedScheme> kSchemes = {
      {"None", 0, "..\\BBMgr_None"},
      {"Skip Bad Blocks", 1, "..\\BBMgr_Skip"},
      {"Techsonic Mode4 style", 53, "..\\BBMgr_MODE4"},
      {"Techsonic Mode5 style", 72, "..\\BBMgr_MODE5"},
      {"File System style", 11, "..\\BBMgr_FS"},
  };
  return kSchemes;
}

}  // namespace bbmtest
