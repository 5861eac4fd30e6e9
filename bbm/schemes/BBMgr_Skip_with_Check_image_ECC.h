// BBMgr_Skip_with_Check_image_ECC ("Skip with Check image ECC"): the plain skip layout for
// products whose boot stage reads block 0 whatever its factory mark says and relies on the ECC
// the image carries: image block 0 always goes to device block 0, a bad block 0 is tolerated by
// the check of the bad blocks read (it still shifts the blocks above it), and the device is
// erased block by block through the scheme. Pages are the image's own, main and spare.
#pragma once

#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_with_Check_image_ECC : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  BBM_SCHEME_MEMBERS;

  // Too many bad blocks, or a bad block other than block 0 in the required good block area,
  // fails the socket. True when the host asked to stop.
  bool BadBlocksReadNotify() override;
  bool NeedBBMStyleErase() override { return true; }
  // Block 0 on block 0; every other block by the skip walk from `from`, error 40 past the
  // device.
  void BlockNumTranslate(u32 logical, u32* phys, u32 from) override;
  using BBMgr_Skip::BlockNumTranslate;
};
