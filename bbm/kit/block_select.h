// Host block selection over a range. Each scheme keeps its own order of ranges and its own
// placement of BlockSelectDone; these only issue the BlockSelect calls of one range.
#pragma once

#include "hostif/prog_api.h"

namespace bbm::kit {

// BlockSelect(kind, b, value) for b = lo .. hiExcl - 1, ascending.
inline void SelectAscending(FlashProgAPI* api, u32 kind, u32 lo, u32 hiExcl, u32 value) {
  for (u64 b = lo; b < hiExcl; ++b) api->BlockSelect(kind, static_cast<u32>(b), value);
}

// BlockSelect(kind, b, value) for b = hiExcl - 1 down to lo.
inline void SelectDescending(FlashProgAPI* api, u32 kind, u32 lo, u32 hiExcl, u32 value) {
  for (u64 b = hiExcl; b > lo; --b) api->BlockSelect(kind, static_cast<u32>(b - 1), value);
}

}  // namespace bbm::kit
