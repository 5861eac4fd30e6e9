// The device this load module is built for: the XT61M4G8D2TA in a BGA162 package.
#pragma once

#include "hostif/device_records.h"

namespace device {
extern DEVPARMS _parms;
extern DEVPINS _pins;
extern DEVSECTORS _sects;
extern RirEdurParamsPins alg_params;
inline constexpr const char* kDeviceName = "XT61M4G8D2TA";
}  // namespace device
