// BBMgr_SkipMPFXMM7160 ("SKip MPF XMM7160"): the sixteen-partition skip layout ("QMP Partition
// <i+1> Start", "... End", "... Length"), each window skipping its socket's bad blocks, the
// blocks outside the partitions' data told to the host as not programmed, a window short of
// good blocks failing its socket. Block 0 never counts as bad: a report of it is dropped and the
// scan's table shows it good on every socket. The main area must be 512, 2048, 4096 or 8192
// bytes. The pages are the image's; the scan checks the image pages' marks by the base's rule.
#pragma once

#include "bbm/kit/qmpf_layout.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_SkipMPFXMM7160 : public bbm::kit::QmpfLayout<BBMgr_SkipMPFXMM7160, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr const bbm::kit::PartitionFormat& kFormat = bbm::kit::kQmpPartitions;
  static constexpr bool kMarkTable = false;
  static constexpr const char* kShortText = "Not enough\tblocks in partition\t%d on SKT %d \n";

  using QmpfLayout::QmpfLayout;
  BBM_SCHEME_MEMBERS;

  // The partition layout's Initialize (with no partition used, every block is then deselected
  // and committed once more), then the page-size check.
  u32 Initialize() override;
  // Lists every reported block but block 0 (a report before Initialize is ignored).
  int ReportBadBlock(u16 socketMask, u32 blk) override;
  // Block 0 shown good on every socket.
  int ReportBackBadBlock(u8* info) override;
  // The list checks with this scheme's texts (no block-0 check), then the maps when no socket
  // asked to stop.
  bool BadBlocksReadNotify() override;
  ~BBMgr_SkipMPFXMM7160() override;
};
