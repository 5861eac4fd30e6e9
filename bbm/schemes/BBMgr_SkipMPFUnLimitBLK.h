// BBMgr_SkipMPFUnLimitBLK ("Skip MPF unlimit BLK"): the sixteen-partition skip layout of
// "Qualcomm Multiple Partition style" under its own name. Partition i ("QMP Partition <i+1>
// Start", "... End", "... Length") is a window of device blocks whose first Length image blocks
// hold data, skipping the socket's bad blocks inside the window; the blocks outside the
// partitions' data are told to the host as not programmed; a window short of good blocks fails
// its socket. The scan gets the special bad-block mark list. The pages are the image's.
#pragma once

#include "bbm/kit/qmpf_layout.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_SkipMPFUnLimitBLK
    : public bbm::kit::QmpfLayout<BBMgr_SkipMPFUnLimitBLK, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr const bbm::kit::PartitionFormat& kFormat = bbm::kit::kQmpPartitions;
  static constexpr bool kMarkTable = true;
  static constexpr const char* kShortText = "Not enough blocks in partition %d on SKT %d \n";

  using QmpfLayout::QmpfLayout;
  BBM_SCHEME_MEMBERS;

  ~BBMgr_SkipMPFUnLimitBLK() override;
};
