/*
 * Lays a run of logical blocks onto physical blocks in one forward pass over the bad list, and
 * builds numbered parameter names.
 */
#include "bbm/kit/window.h"

#include <algorithm>

#include "hostif/format.h"

namespace bbm::kit {

u32 MapWindow(u32* map, u32 mapEntries, const BadList& list, u32 start, u32 end, u32 physStart) {
  // Entries below the window (or below a cursor that starts above it) are passed over.
  return MapWindow(map, mapEntries, list, start, end, physStart, std::max(start, physStart));
}

u32 MapWindow(u32* map, u32 mapEntries, const BadList& list, u32 start, u32 end, u32 physStart,
              u32 listFrom) {
  if (!map || start > end) return 0;
  u64 p = physStart;
  u32 k = 0;
  u32 written = 0;
  for (u64 l = start; l <= end && l < mapEntries; ++l) {
    while (k < list.size() && list[k].blockNum < listFrom) ++k;
    // The list position only moves forward, so entries must come in ascending block order. With
    // start 10 and bad blocks 11 and 12, map[10] is 10 and map[11] is 13.
    while (k < list.size() && list[k].blockNum == p) {
      ++p;
      ++k;
    }
    map[l] = static_cast<u32>(p);
    ++written;
    ++p;
  }
  return written;
}

NumberedNames::NumberedNames(const char* format, u32 first, u32 count) {
  names_.reserve(count);
  for (u32 i = 0; i < count; ++i) names_.push_back(hostif::Format(format, first + i));
}

}  // namespace bbm::kit
