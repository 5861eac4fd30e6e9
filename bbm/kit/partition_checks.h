// Layout checks of partition sets that a scheme's walk and selection cannot handle: a partition
// in use after one that is not, a window whose End lies below its Start, a Length the window
// cannot hold, windows that overlap or run downward. Each raises error 553 with a text naming
// the partition's parameters, before any block is selected or mapped, so no image block and no
// device block is ever claimed twice.
#pragma once

#include "bbm/kit/partition.h"

namespace bbm::kit {

// A used partition i after an unused partition i - 1.
void RefuseHoles(const BadBlockMgr& m, const PartitionSet& set, const char* file);
// Used partition i with End < Start.
void RefuseInverted(const BadBlockMgr& m, const PartitionSet& set, u32 i, const char* file);
// Used partition i whose Length plus `extra` blocks exceeds its window (Size = End - Start + 1).
void RefuseOverLength(const BadBlockMgr& m, const PartitionSet& set, u32 i, u32 extra,
                      const char* file);
// Used partition i (i > 0) whose Start does not lie above the End of partition i - 1, for
// layouts that need the partitions in ascending block order.
void RefuseNotAscending(const BadBlockMgr& m, const PartitionSet& set, u32 i, const char* file);
// The layout the sixteen-partition skip schemes walk: no holes, and each used partition with
// End at or above Start, a Length its window holds and a Start above the previous End (the
// checks above, in that order).
void RefuseUnorderedLayout(const BadBlockMgr& m, const PartitionSet& set, const char* file);
// Used partition i whose window shares a block with the window of a used partition j < i
// (windows with End below Start hold no block).
void RefuseOverlap(const BadBlockMgr& m, const PartitionSet& set, u32 i, const char* file);

}  // namespace bbm::kit
