// Optional host parameters read over a default.
#pragma once

#include "hostif/prog_api.h"

namespace bbm::kit {

// `value` takes the host's number for `name`, or keeps what it holds when the host has none;
// true when the host had it.
inline bool ReadParam(FlashProgAPI* api, const char* name, u32& value) {
  u32 v = 0;
  if (!api->ParamValueGet(name, &v)) return false;
  value = v;
  return true;
}

}  // namespace bbm::kit
