// BBMgr_Mixed_MPF_Engage ("BBM Mixed MPF Engage"): an image of up to 256 partitions ("QMP
// Partition <i+1> Start", "... End", "... Length", "... Attribute"), each with its own bad-block
// handling: SKIP (attribute 2, or none given) moves the partition's blocks on past the socket's
// bad blocks inside the window; IGNORE (attribute 1) keeps every block in place and leaves a
// block that is bad on a socket unprogrammed there. The blocks outside the partitions' data are
// told to the host as not programmed (one BlockSelectDone per index, 256 in all); a window short
// of spare blocks fails its socket. The pages are the image's; page 0 of each block is asked for
// before its blank check, so an IGNORE block is blank-checked only where it is programmed.
#pragma once

#include <vector>

#include "bbm/kit/qmpf_layout.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Mixed_MPF_Engage : public bbm::kit::QmpfLayout<BBMgr_Mixed_MPF_Engage, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 256;
  // The End check is the scheme's own (an End on the device's end is refused too).
  static constexpr bbm::kit::PartitionFormat kFormat{.start = {"QMP Partition %d Start"},
                                                     .end = {"QMP Partition %d End"},
                                                     .length = {"QMP Partition %d Length"},
                                                     .extra = {"QMP Partition %d Attribute"},
                                                     .endCheck = false};
  static constexpr bool kMarkTable = false;
  static constexpr const char* kShortText = "Not enough blocks in partition %d on SKT %d \n";
  static constexpr u32 kIgnore = 1;
  static constexpr u32 kSkip = 2;

  using QmpfLayout::QmpfLayout;
  BBM_SCHEME_MEMBERS;

  // Right after partition j's parameters: error 553 for an End at or beyond the device's end
  // (all ones passes), its blocks given the partition's handling, error 553 for a handling
  // other than IGNORE, SKIP or none.
  void PartitionRead(u32 j);
  // The skip walk of every window, then each IGNORE block on its own number, or on none where
  // the socket lists it bad. True when the host asked to stop.
  bool MapBlocks();
  // Error 40 for a block at or beyond NumBlocksProgGet or a page beyond the block; the image
  // page for every socket, per socket for an IGNORE block (none where it is not programmed).
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BBMDisturbBlankCheck() override { return true; }
  ~BBMgr_Mixed_MPF_Engage() override;

  std::vector<u32> m_blk_attr;  // one per device block: the handling of its partition
};
