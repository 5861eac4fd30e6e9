#include "bbm/schemes/BBMgr_SKIP_OMAP4FX7500.h"

#include "bbm/kit/skip_block0.h"

BBM_SCHEME_DTOR(BBMgr_SKIP_OMAP4FX7500)

void BBMgr_SKIP_OMAP4FX7500::BlockNumTranslate(u32 logical, u32* phys, u32 from) {
  bbm::kit::SkipTranslateFixedBlock0(*this, logical, phys, from, kSchemeFile);
}

BBM_SCHEME(BBMgr_SKIP_OMAP4FX7500, "SKIP OMAP4FX7500", 228, "BBMgr_SKIP_OMAP4FX7500");
