// Expected registrations: scheme family group 4, part 4.
#include "support/bbm/expected/expected.h"

namespace bbmtest {

const std::vector<ExpectedScheme>& ExpectedGroup4_4() {
  static const std::vector<ExpectedScheme> kRows = {};
  return kRows;
}

}  // namespace bbmtest
