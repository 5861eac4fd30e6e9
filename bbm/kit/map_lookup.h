// Translation through per-socket block maps without reading past them: a logical block at or
// past a socket's map (or before the map exists) answers 0xFFFFFFFF, which names no block and is
// programmed nowhere.
#pragma once

#include "bbm/kit/host_mem.h"

namespace bbm::kit {

inline constexpr u32 kNoBlock = 0xFFFFFFFFu;

// phys[s] = maps[s][logical] for s = 0 to 3, kNoBlock where logical is outside maps[s].
inline void LookUpMaps(const PerSocket<BlockMap>& maps, u32 logical, u32* phys) {
  for (u32 s = 0; s < kMaxSockets; ++s)
    phys[s] = logical < maps[s].size() ? maps[s][logical] : kNoBlock;
}

}  // namespace bbm::kit
