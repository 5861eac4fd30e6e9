// BBMgr_GBBM22_SMDImageFormat ("GBBM v2.2 for SMD Image Format"): the GBBM v2.2 replacement
// layout with six control blocks, the PCB and map pages, the partition table built from the
// host's "Partition %d ..." parameters and the EPIA page (bbm/kit/gbbm22.h).
#pragma once

#include "bbm/kit/gbbm22.h"
#include "bbm/scheme_registration.h"

class BBMgr_GBBM22_SMDImageFormat : public bbm::kit::Gbbm22Layout<BBMgr_GBBM22_SMDImageFormat> {
 public:
  BBMgr_GBBM22_SMDImageFormat(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;
  // The layout's pages, with the debug line "block_num = 511, blk_num = %d\n" for block 511.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_GBBM22_SMDImageFormat() override;
};
