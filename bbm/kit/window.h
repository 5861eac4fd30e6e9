// Partition windows: a partition is a window [start, end] of device blocks with a length of
// image blocks counted from its start; each socket's map sends logical block L of the window to
// the (L - start + 1)-th good block at or after start.
#pragma once

#include <string>
#include <vector>

#include "bbm/kit/bad_list.h"

namespace bbm::kit {

struct Window {
  u32 start = 0xFFFFFFFFu;  // all ones: not used
  u32 end = 0;
  u32 length = 0;
  bool used() const { return start != 0xFFFFFFFFu; }
  u32 size() const { return end - start + 1; }  // 32-bit wrap-around, as the layouts state it
};

// The window map walk: P = physStart (start unless an image data offset moves the cursor down,
// or a layout puts the logical blocks below their physical blocks), list position k = 0; for
// L = start .. end: pass over entries below max(start, physStart); while entry k
// equals P, advance P and k; map[L] = P; advance P. The last entries of a window holding bad
// blocks map past `end` as computed. Entries at or beyond `mapEntries` are not written. Returns
// the number of map entries written.
u32 MapWindow(u32* map, u32 mapEntries, const BadList& list, u32 start, u32 end, u32 physStart);
// The same walk with the list position passing over the entries below `listFrom` instead.
u32 MapWindow(u32* map, u32 mapEntries, const BadList& list, u32 start, u32 end, u32 physStart,
              u32 listFrom);
inline u32 MapWindow(u32* map, u32 mapEntries, const BadList& list, u32 start, u32 end) {
  return MapWindow(map, mapEntries, list, start, end, start);
}

// Names of numbered parameters, e.g. "QMP Partition %d Start" for partitions 1 to 16, built
// once and kept for the owner's life (schemes hold pointers to their parameter names).
class NumberedNames {
 public:
  // `format` holds one %d (or %u), filled with first, first + 1, ... for `count` names.
  NumberedNames(const char* format, u32 first, u32 count);
  u32 size() const { return static_cast<u32>(names_.size()); }
  // The i-th name (i from 0), or null past the end.
  const char* operator[](u32 i) const { return i < names_.size() ? names_[i].c_str() : nullptr; }

 private:
  std::vector<std::string> names_;
};

}  // namespace bbm::kit
