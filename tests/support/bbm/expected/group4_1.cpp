// Expected registrations: scheme family group 4, part 1.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup4_1() {
  static const std::vector<ExpectedScheme> kRows = {};
  return kRows;
}

}  // namespace bbmtest
