// Expected registrations: scheme family group 1, part 6.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup1_6() {
  static const std::vector<ExpectedScheme> kRows = {};
  return kRows;
}

}  // namespace bbmtest
