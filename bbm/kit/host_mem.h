// Per-socket holders of host memory for the schemes.
#pragma once

#include <array>

#include "hostif/host_mem.h"
#include "hostif/prog_api.h"

namespace bbm::kit {

using hostif::HostArray;

// One of something per socket.
template <class T>
using PerSocket = std::array<T, kMaxSockets>;

// Per socket, a table of 32-bit block numbers indexed by logical block.
using BlockMap = HostArray<u32>;

// Obtains every map that is still empty with `entries` entries; false at the first the host
// refuses (maps obtained so far are kept).
inline bool AllocEmptyMaps(PerSocket<BlockMap>& maps, FlashProgAPI* api, u32 entries) {
  for (auto& m : maps)
    if (m.empty() && !m.Alloc(api, entries)) return false;
  return true;
}

}  // namespace bbm::kit
