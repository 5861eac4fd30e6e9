// The host block selection of the schemes that program exactly their partitions' data: every
// device block deselected, then the data blocks [Start, Start + Length) of each used partition
// selected, committed once.
#pragma once

#include <initializer_list>

#include "bbm/kit/partition.h"

namespace bbm::kit {

// The selection above, after checking each used partition (in index order, before its blocks
// are selected): Start negative as a signed value or above m_dev_blocks, error 553 "Partition
// Start Address is invalid value."; Start + Length likewise, "Partition Length is invalid
// value."; End below Start or a window sharing a block with an earlier one, 553 naming the
// parameters (an inverted window maps no block for its data, overlapping windows would put two
// image blocks on one device block). Returns the index of the last used partition, or
// set.capacity() when none is used. The blocks `always` (below m_dev_blocks) are selected right
// after the deselection, before any partition: blocks a layout programs whatever the partitions
// say (a boot block).
u32 SelectPartitionData(const BadBlockMgr& m, const PartitionSet& set, const char* file,
                        std::initializer_list<u32> always = {});

}  // namespace bbm::kit
