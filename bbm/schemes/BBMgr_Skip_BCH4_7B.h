// BBMgr_Skip_BCH4_7B ("Skip MPF BCH4 7B"): the sixteen-partition skip layout with an attribute
// per partition ("QMP Partition <i+1> Start", "... End", "... Length", "... Attribute"; the
// attribute is required but every partition skips), each window skipping its socket's bad
// blocks, the blocks outside the partitions' data told to the host as not programmed, a window
// short of good blocks failing its socket. The pages are the image's; page 0 of each block is
// asked for before its blank check, and every socket is checked.
#pragma once

#include "bbm/kit/qmpf_layout.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Skip_BCH4_7B : public bbm::kit::QmpfLayout<BBMgr_Skip_BCH4_7B, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr bbm::kit::PartitionFormat kFormat{{"QMP Partition %d Start"},
                                                     {"QMP Partition %d End"},
                                                     {"QMP Partition %d Length"},
                                                     {"QMP Partition %d Attribute"}};
  static constexpr bool kMarkTable = false;
  static constexpr const char* kShortText = "Not enough blocks in partition %d on SKT %d \n";

  using QmpfLayout::QmpfLayout;
  BBM_SCHEME_MEMBERS;

  // Error 40 for a block at or beyond NumBlocksProgGet or a page beyond the block; otherwise
  // the image page for every socket.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BBMDisturbBlankCheck() override { return true; }
  ~BBMgr_Skip_BCH4_7B() override;
};
