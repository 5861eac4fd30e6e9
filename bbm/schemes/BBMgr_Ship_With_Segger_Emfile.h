// BBMgr_Ship_With_Segger_Emfile ("Skip with Segger Emfile"): the skip layout for a Segger emFile
// image, every page as the image holds it (block 0 included), any page size. Every block but
// block 0 uses the device's on-chip ECC (bbm/kit/segger_skip.h).
#pragma once

#include "bbm/kit/segger_skip.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Ship_With_Segger_Emfile
    : public bbm::kit::SeggerSkip<BBMgr_Ship_With_Segger_Emfile, BBMgr_Skip> {
 public:
  BBMgr_Ship_With_Segger_Emfile(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;
  ~BBMgr_Ship_With_Segger_Emfile() override;
};
