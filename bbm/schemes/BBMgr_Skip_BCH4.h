// BBMgr_Skip_BCH4 ("Skip BCH4"): the sixteen-partition skip layout without a mark list and
// without a page-size check. Partition i ("QMP Partition <i+1> Start", "... End", "... Length")
// is a window of device blocks whose first Length image blocks hold data, skipping the socket's
// bad blocks inside the window; the blocks outside the partitions' data are told to the host as
// not programmed; a window short of good blocks fails its socket. No code is computed: the pages
// are the image's, which carries its own parity, and the scan checks the image pages' marks by
// the base's rule.
#pragma once

#include "bbm/kit/qmpf_layout.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Skip_BCH4 : public bbm::kit::QmpfLayout<BBMgr_Skip_BCH4, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr const bbm::kit::PartitionFormat& kFormat = bbm::kit::kQmpPartitions;
  static constexpr bool kMarkTable = false;
  static constexpr const char* kShortText = "Not enough blocks in partition %d on SKT %d \n";

  using QmpfLayout::QmpfLayout;
  BBM_SCHEME_MEMBERS;

  ~BBMgr_Skip_BCH4() override;
};
