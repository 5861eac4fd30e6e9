// Per-socket page buffers in host memory, obtained at Initialize where still empty.
#pragma once

#include "bbm/kit/host_mem.h"

namespace bbm::kit {

// One buffer of bytes per socket.
using PageBuffers = PerSocket<HostArray<u8>>;

// Obtains every buffer that is still empty, `bytes` bytes each with every byte `fill`; buffers
// already held keep their contents. False at the first the host refuses (those obtained so far
// are kept).
inline bool AllocPageBuffers(PageBuffers& bufs, FlashProgAPI* api, u32 bytes, u8 fill) {
  for (auto& b : bufs) {
    if (!b.empty()) continue;
    if (!b.Alloc(api, bytes)) return false;
    b.FillBytes(fill);
  }
  return true;
}

}  // namespace bbm::kit
