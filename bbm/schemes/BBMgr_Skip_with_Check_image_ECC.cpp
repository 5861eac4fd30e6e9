#include "bbm/schemes/BBMgr_Skip_with_Check_image_ECC.h"

#include "bbm/kit/list_checks.h"
#include "bbm/kit/skip_block0.h"

bool BBMgr_Skip_with_Check_image_ECC::BadBlocksReadNotify() {
  return bbm::kit::CheckBadBlockLists(*this, bbm::kit::Block0::kTolerated);
}

void BBMgr_Skip_with_Check_image_ECC::BlockNumTranslate(u32 logical, u32* phys, u32 from) {
  bbm::kit::SkipTranslateFixedBlock0(*this, logical, phys, from, kSchemeFile);
}

BBM_SCHEME(BBMgr_Skip_with_Check_image_ECC, "Skip with Check image ECC", 254,
           "BBMgr_Skip_with_Check_image_ECC");
