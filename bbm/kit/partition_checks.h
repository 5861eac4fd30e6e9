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
// Used partition i whose Start does not lie above the End of the used partition before it
// (partitions not used in between are passed over), for layouts that need the partitions in
// ascending block order.
void RefuseNotAscending(const BadBlockMgr& m, const PartitionSet& set, u32 i, const char* file);
// The layout the sixteen-partition skip schemes walk: no holes, then RefuseUnordered (each used
// partition with End at or above Start, a Length its window holds and a Start above the
// previous End).
void RefuseUnorderedLayout(const BadBlockMgr& m, const PartitionSet& set, const char* file);
// Used partition i whose window shares a block with the window of a used partition j < i
// (windows with End below Start hold no block). The text names both partitions' Start and
// End parameters, or their Start and blocks when the set has no End parameter.
void RefuseOverlap(const BadBlockMgr& m, const PartitionSet& set, u32 i, const char* file);
// For every partition read: RefuseInverted, RefuseOverLength (no extra blocks) and
// RefuseNotAscending, in that order per partition: the windows of the used partitions lie in
// ascending block order, each holding its data.
void RefuseUnordered(const BadBlockMgr& m, const PartitionSet& set, const char* file);
// Reads partitions 0 .. count - 1 (PartitionSet::Read, in blocks), then RefuseUnorderedLayout:
// the used partitions come first, in ascending block order, each window holding its data, as
// the gap selection and the walks of the multiple-partition schemes take them.
void ReadOrderedPartitions(BadBlockMgr& m, PartitionSet& set, u32 count, const char* file);
// Partition i as the area of the bad block tables a layout keeps on the device's last block
// `top` (and below it), selected from the area's End down: an End below `top` leaves the table
// blocks unselected, so no socket would get a table. Error 553 naming the End and its value.
void RefuseEndBelow(const BadBlockMgr& m, const PartitionSet& set, u32 i, u32 top,
                    const char* file);

}  // namespace bbm::kit
