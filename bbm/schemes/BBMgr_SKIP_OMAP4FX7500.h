// BBMgr_SKIP_OMAP4FX7500 ("SKIP OMAP4FX7500"): the plain skip layout, except that image block 0
// always goes to device block 0 on every socket without a look at the bad-block lists (the
// check of the bad blocks read still reports a bad block 0).
#pragma once

#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_SKIP_OMAP4FX7500 : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  BBM_SCHEME_MEMBERS;

  // Block 0 on block 0; every other block by the skip walk from `from`, error 40 past the
  // device.
  void BlockNumTranslate(u32 logical, u32* phys, u32 from) override;
  using BBMgr_Skip::BlockNumTranslate;
  ~BBMgr_SKIP_OMAP4FX7500() override;
};
