#include "bbm/schemes/BBMgr_MODE4.h"

BBM_SCHEME_DTOR(BBMgr_MODE4)

u32 BBMgr_MODE4::NumBlocksProgGet() {
  return std::min(m_img_blocks, Available()) + (m_blocksOffset == 0 ? 1 : 0);
}

BBM_SCHEME(BBMgr_MODE4, "Techsonic Mode4 style", 53, "BBMgr_MODE4");
