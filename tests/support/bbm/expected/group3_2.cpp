// Expected registrations: scheme family group 3, part 2.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup3_2() {
  static const std::vector<ExpectedScheme> kRows = {};
  return kRows;
}

}  // namespace bbmtest
