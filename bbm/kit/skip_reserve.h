// The skip layouts' limit on the blocks they program: the image blocks below the device's
// blocks less m_blk_bad_max, the device's last m_blk_bad_max blocks kept for bad blocks. A
// layout area of the scheme's own (headers, boot code, a table block) that the host's parameters
// place at or past that limit would be programmed on no socket.
#pragma once

#include <string>

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/raise.h"
#include "hostif/format.h"

namespace bbm::kit {

// The device's blocks less m_blk_bad_max, 0 when the allowance takes every block.
inline u32 SkipProgLimit(const BadBlockMgr& m) {
  return m.m_dev_blocks > m.m_blk_bad_max ? m.m_dev_blocks - m.m_blk_bad_max : 0;
}

// Error 553 naming the parameter (`what`): "<what> passes the n blocks programmed (the
// device's last k are kept for bad blocks)".
[[noreturn]] inline void FailPastSkipLimit(const BadBlockMgr& m, const std::string& what,
                                           const char* file) {
  RaiseFor(m, 553, __LINE__, file,
           hostif::Format("%s passes the %u blocks programmed (the device's last %u are kept for "
                          "bad blocks)",
                          what.c_str(), SkipProgLimit(m), m.m_blk_bad_max)
               .c_str());
}

// That error when an area ending at block `end` (exclusive) passes SkipProgLimit.
inline void RefusePastSkipLimit(const BadBlockMgr& m, u64 end, const std::string& what,
                                const char* file) {
  if (end > SkipProgLimit(m)) FailPastSkipLimit(m, what, file);
}

// The same for the image blocks [first, end); an empty range passes.
inline void RefusePastSkipLimit(const BadBlockMgr& m, u64 first, u64 end, const std::string& what,
                                const char* file) {
  if (end > first) RefusePastSkipLimit(m, end, what, file);
}

}  // namespace bbm::kit
