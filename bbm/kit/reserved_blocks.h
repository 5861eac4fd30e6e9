// Partition layouts whose data run into the blocks a scheme keeps at the top of the device for
// its own tables. Those blocks get the table pages whatever the image holds there, so an image
// block of partition data on one of them would be replaced on every socket: such a layout is
// refused at Initialize, before any socket is scanned.
#pragma once

#include "bbm/kit/partition.h"

namespace bbm::kit {

// Error 553 for the first used partition i < set.count() whose data, image blocks Start to
// Start + Length - 1, reach block `first` or above: "<Length name> = <Length>: the data from
// block <Start> reach <what>", `what` naming the table blocks. A Length above its window is
// passed over: the scheme's own check refuses it or fails every socket for it.
void RefuseDataOnTopBlocks(const BadBlockMgr& m, const PartitionSet& set, u32 first,
                           const char* what, const char* file);

}  // namespace bbm::kit
