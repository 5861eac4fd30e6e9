// The skip walk of the schemes whose boot stage reads block 0 wherever it is: logical block 0
// goes to physical block 0 on every socket, bad or not, and is never compared with the device
// end; every other block takes the skip walk from `from` (bad block 0 counted like any other),
// error 40 with no text from `file` when a socket, active or not, runs past the device.
#pragma once

#include "bbm/kit/bad_list.h"
#include "bbm/kit/raise.h"

namespace bbm::kit {

inline void SkipTranslateFixedBlock0(const BadBlockMgr& m, u32 logical, u32* phys, u32 from,
                                     const char* file) {
  if (logical == 0) {
    for (u32 s = 0; s < kMaxSockets; ++s) phys[s] = 0;
    return;
  }
  if (SkipTranslate(m, logical, phys, from)) RaiseFor(m, 40, __LINE__, file);
}

}  // namespace bbm::kit
