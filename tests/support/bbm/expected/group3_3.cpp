// Expected registrations: scheme family group 3, part 3.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup3_3() {
  static const std::vector<ExpectedScheme> kRows = {};
  return kRows;
}

}  // namespace bbmtest
