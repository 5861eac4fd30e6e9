// The debug-console line schemes print at Initialize to name the module's build: its build
// time (hours:minutes:seconds), fixed when the module is built.
#pragma once

#include "hw/lm_phapi.h"

namespace bbm::kit {

inline void PrintBuiltAt() {
  LM_Phapi::fc_printf("*******RirEdur was built at %s*******************\n", __TIME__);
}

}  // namespace bbm::kit
