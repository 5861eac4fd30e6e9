// BBMgr_QualcommEFS ("Qualcomm MSM6100 EFS style"): an image of a boot/code partition and a file
// system. Image blocks 0 to "EFS: Boot/Code Partition Size" - 1 go into the good blocks from
// device block 0; the image blocks from there up to "EFS: Image Start block" - 1 carry no data
// and are not programmed; the file system, from that image block on, goes into the good blocks
// from "EFS: Device Start block". The device's file-system start block must be good, and the
// bad blocks at or below it must fit into the padding between the boot/code partition and it.
//
// BBMgr_Qualcomm6280EFS derives from this class and uses its members (m_img_fs_start,
// m_dev_fs_start, m_fs_pad_max, m_boot_size, m_block_map_p), Initialize, BlockNumTranslate and
// MapBlocks.
#pragma once

#include "bbm/kit/efs_layout.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_QualcommEFS : public bbm::kit::EfsLayout<BBMgr_QualcommEFS, BBMgr_Qualcomm> {
 public:
  using EfsLayout::EfsLayout;
  BBM_SCHEME_MEMBERS;

  // The file system begins at the image's file-system start or behind the boot/code partition.
  static constexpr bool kFsFromImageStart = false;

  // The base checks, then per socket: too many bad blocks, a bad file-system start block, too
  // many bad blocks up to it, a file system pushed past the device. A socket that fails is reported
  // (SocketFail 6); the maps are built when the host let every failed socket go on. True when the
  // host asked to stop.
  bool BadBlocksReadNotify() override;
  ~BBMgr_QualcommEFS() override;

  // Builds the four maps: boot/code partition, the gap unmapped, the file system.
  void MapBlocks();
};
