// BBMgr_Qualcomm6280EFS ("Qualcomm MSM6280 EFS style"): the layout of the Qualcomm EFS scheme,
// with other checks once the bad blocks are known: each socket's bad blocks must fit both the
// allowance and the padding before the device's file-system start, and a bad block at that
// start is not refused (the file system then begins at the next good block).
#pragma once

#include "bbm/schemes/BBMgr_QualcommEFS.h"

class BBMgr_Qualcomm6280EFS : public BBMgr_QualcommEFS {
 public:
  using BBMgr_QualcommEFS::BBMgr_QualcommEFS;
  BBM_SCHEME_MEMBERS;

  // The base checks, then per socket: too many bad blocks for the allowance or the padding, or
  // too many at or below the file-system start, or a file system pushed past the device
  // (SocketFail 6). The maps are built when the host
  // let every failed socket go on; true when it asked to stop.
  bool BadBlocksReadNotify() override;
  ~BBMgr_Qualcomm6280EFS() override;
};
