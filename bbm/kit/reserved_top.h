// Layout checks of the schemes that keep the device's top blocks for their own tables or records
// whatever the partitions: a partition's data that reach those blocks would be replaced there on
// every socket, so such a layout is refused before any block is programmed.
#pragma once

#include "bbm/kit/partition.h"
#include "bbm/kit/raise.h"
#include "hostif/format.h"

namespace bbm::kit {

// Error 553 when used partition i of `set` has data, blocks Start .. Start + Length - 1, that
// reach block `first` (the lowest block the scheme keeps, for `what`), naming its Start and
// Length parameters: "<Length> = n with <Start> = m reaches block <first>, which <what> take".
inline void RefuseDataReaching(const BadBlockMgr& m, const PartitionSet& set, u32 i, u32 first,
                               const char* what, const char* file) {
  const Window& w = set[i];
  if (!w.used() || w.length == 0 || u64{w.start} + w.length <= first) return;
  RaiseFor(m, 553, __LINE__, file,
           hostif::Format("%s = %u with %s = %u reaches block %u, which %s take", set.LengthName(i),
                          w.length, set.StartName(i), w.start, first, what)
               .c_str());
}

// RefuseDataReaching for every used partition of `set` whose Length lies within its window (a
// Length above its window is the scheme's own shortage, which fails every socket).
inline void RefuseAnyDataReaching(const BadBlockMgr& m, const PartitionSet& set, u32 first,
                                  const char* what, const char* file) {
  for (u32 i = 0; i < set.count(); ++i)
    if (set[i].length <= set[i].size()) RefuseDataReaching(m, set, i, first, what, file);
}

}  // namespace bbm::kit
