/*
 * Returns string literals whose values are fixed when this source is compiled.
 */
#include "bbm/kit/banner.h"

namespace bbm::kit {

const char* BuildDate() { return __DATE__; }
const char* BuildTime() { return __TIME__; }

}  // namespace bbm::kit
