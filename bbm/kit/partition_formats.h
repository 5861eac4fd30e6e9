// The numbered partition parameters several schemes read: "QMP Partition %d Start/End/Length"
// in blocks, and "SMP Partition %d Start/End/Length" in pages (Start and End rounded down to
// blocks, Length rounded up); and the 64-entry special mark list that the skip-with-partition
// and MLC partition schemes build from the three mark parameters.
#pragma once

#include "bbm/kit/mark_codes.h"
#include "bbm/kit/partition.h"

namespace bbm::kit {

inline constexpr PartitionFormat kQmpPartitions{
    {"QMP Partition %d Start"}, {"QMP Partition %d End"}, {"QMP Partition %d Length"}};

inline constexpr PartitionFormat kSmpPartitions{{"SMP Partition %d Start", Round::kDown},
                                                {"SMP Partition %d End", Round::kDown},
                                                {"SMP Partition %d Length", Round::kUp}};

inline constexpr MarkCodeRules kMarkCodes64{
    .entries = 64,
    .widthError = "device data width specified niether 16 nor 8!?",
    .allocError = "Allocation of the special bad block mark list failed."};

}  // namespace bbm::kit
