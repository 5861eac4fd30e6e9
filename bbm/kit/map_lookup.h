// Translation through per-socket block maps without reading past them: a logical block at or
// past a socket's map (or before the map exists) answers 0xFFFFFFFF, which names no block and is
// programmed nowhere.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "bbm/kit/host_mem.h"

namespace bbm::kit {

inline constexpr u32 kNoBlock = 0xFFFFFFFFu;

// phys[s] = maps[s][logical] for s = 0 to 3, kNoBlock where logical is outside maps[s].
inline void LookUpMaps(const PerSocket<BlockMap>& maps, u32 logical, u32* phys) {
  for (u32 s = 0; s < kMaxSockets; ++s)
    phys[s] = logical < maps[s].size() ? maps[s][logical] : kNoBlock;
}

// True when a logical block the host programs (BlockSelected(1, l)), other than those in
// `skip`, is mapped in `map` to one of the device blocks `phys`: a table placed on that block
// would take the data of that logical block.
inline bool SelectedBlockMapsTo(FlashProgAPI* api, const BlockMap& map,
                                std::initializer_list<u32> phys, std::initializer_list<u32> skip) {
  const auto in = [](std::initializer_list<u32> set, u32 v) {
    return std::find(set.begin(), set.end(), v) != set.end();
  };
  for (u32 l = 0; l < map.size(); ++l)
    if (!in(skip, l) && api->BlockSelected(1, l) && in(phys, map[l])) return true;
  return false;
}

}  // namespace bbm::kit
