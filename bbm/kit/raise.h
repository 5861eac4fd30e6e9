// Host errors raised by kit mechanics on behalf of a scheme, with the scheme's file name.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace bbm::kit {

// Raises `error` through the scheme's host interface (LM_Phapi's when it has none); does not
// return.
[[noreturn]] void RaiseFor(const BadBlockMgr& m, u32 error, u32 line, const char* file,
                           const char* text = nullptr);

}  // namespace bbm::kit
