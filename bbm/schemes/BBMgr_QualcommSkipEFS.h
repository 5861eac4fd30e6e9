// BBMgr_QualcommSkipEFS ("Qualcomm MSM EFS Skip"): the three regions of the Qualcomm EFS layout,
// but the gap's image blocks follow the boot/code partition onto the next good blocks as far as
// they stay below the device's file-system start; only the gap blocks that would reach it stay
// unmapped (and are left out of the erase). A bad block at the file-system start is not refused.
#pragma once

#include "bbm/kit/efs_layout.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_QualcommSkipEFS : public bbm::kit::EfsLayout<BBMgr_QualcommSkipEFS, BBMgr_Qualcomm> {
 public:
  using EfsLayout::EfsLayout;
  BBM_SCHEME_MEMBERS;

  // The file system begins at the image's file-system start.
  static constexpr bool kFsFromImageStart = true;

  // The base checks, then per socket: too many bad blocks, too many at or below the file-system
  // start, or a file system pushed past the device (SocketFail 6). The maps are built when the host
  // let every failed socket go on; true when it asked to stop.
  bool BadBlocksReadNotify() override;
  ~BBMgr_QualcommSkipEFS() override;

  // Builds the four maps: boot/code partition, the gap after it up to the file-system start,
  // the file system.
  void MapBlocks();
};
