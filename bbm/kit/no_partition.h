// The gap selection of the sixteen-partition layouts takes out of block list 1 the blocks around
// the used partitions' data; when the host uses none of the partitions there is nothing to go
// around, and every image block would stay selected although none has a block to go to. This
// takes them all out, so that the host neither programs nor verifies image blocks that hold no
// partition data.
#pragma once

#include "bbm/kit/block_select.h"
#include "bbm/kit/partition.h"

namespace bbm::kit {

// With no partition of `parts` used: BlockSelect(1, b, 0) for b = devBlocks - 1 down to 0, then
// BlockSelectDone. Otherwise nothing.
inline void DeselectAllWithoutPartitions(FlashProgAPI* api, const PartitionSet& parts,
                                         u32 devBlocks) {
  for (u32 i = 0; i < parts.capacity(); ++i)
    if (parts[i].used()) return;
  SelectDescending(api, 1, 0, devBlocks, 0);
  api->BlockSelectDone();
}

}  // namespace bbm::kit
